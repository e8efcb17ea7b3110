"""Without a mouse: in the chooser Alt alone opens the menus and the Ctrl keys go on working
after it, Home, Space and Return open the database; in the record window Tab reaches Search
Text!, the words typed then are the search words, Return opens the hit chosen with the arrow
keys, Escape cancels a search and gives the keywords back, and F10 opens the menus."""

import harness
from harness import check, check_equal

RECORDS = [
    ("1", harness.WELCOME_TEXT, harness.MAKER_WEB_SITE, "1/5/25 9:00:00 AM"),
    ("2", "Tulips bloom early in spring.", "flowers bulbs", "1/5/25 9:01:00 AM"),
    ("3", "Roses need sun and water.", "flowers shrubs", "1/5/25 9:02:00 AM"),
    ("4", "The TULIP fields by the river.", "travel", "1/5/25 9:03:00 AM"),
]


def menu_open(session):
    """Whether a window of the program without a title of its own (a menu) is on screen."""
    return session.tool_tip_shown()


def scenario(session):
    session.make_database("garden.rdb", RECORDS)
    chooser = session.start()
    chooser.type_into("nameinput", "garden")
    chooser.key("alt")
    harness.on_screen(lambda: menu_open(session), "a menu opened by Alt alone")
    chooser.key("Escape", "Escape")  # the menu, then the menu bar
    harness.on_screen(lambda: not menu_open(session), "the menu closed by Escape")
    check_equal(chooser.read("nameinput"), "garden", "the name copied with Ctrl+C after Alt")
    chooser.key("shift+Tab", "Home", "space", "Return")  # back to the list, open its row
    window = session.record_window("garden.rdb")

    # The page has the focus; page, record number, record list, keywords, then Search Text!.
    window.key("Tab", "Tab", "Tab", "Tab", "space")
    window.type("tulip")  # into the keyword field, which takes the search words
    window.key("shift+Tab", "space")  # back to Continue!
    harness.on_screen(lambda: window.row_shows_text("idlist", 1)
                      and not window.row_shows_text("idlist", 2), "two hits in the search list")
    window.key("Down", "Return")  # the second hit
    check_equal(window.read("idfield"), "4", "the number of the hit opened by Return")
    check_equal(window.read("page"), RECORDS[3][1], "the page of the hit opened by Return")

    window.click("searchtext")
    window.type("river")
    window.key("Escape")
    check_equal(window.read("urlfield"), "travel", "the keywords after Escape")
    check_equal(window.read("page"), RECORDS[3][1], "the page after Escape")

    window.key("F10")
    harness.on_screen(lambda: menu_open(session), "a menu opened by F10")
    window.key("Escape")
    harness.on_screen(lambda: not menu_open(session), "the menu closed by Escape")
    check(session.running(), "the program runs on")


harness.main(scenario)
