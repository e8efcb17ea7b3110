"""Searching: Search Text! takes the words typed into the keyword field and Continue! lists
every record whose text holds them, ignoring case; double-clicking a hit shows that record's
page. Search Keys! looks at the keywords instead."""

import harness
from harness import check_equal

RECORDS = [
    ("1", harness.WELCOME_TEXT, harness.MAKER_WEB_SITE, "1/5/25 9:00:00 AM"),
    ("2", "Tulips bloom early in spring.", "flowers bulbs", "1/5/25 9:01:00 AM"),
    ("3", "Roses need sun and water.", "flowers shrubs", "1/5/25 9:02:00 AM"),
    ("4", "The TULIP fields by the river.", "travel", "1/5/25 9:03:00 AM"),
]


def search(session, window, words, keys=False):
    window.click("searchtext")
    if keys:
        window.click("urlradio")
    window.type_into("urlfield", words)
    window.click("reallydelete")


def scenario(session):
    session.make_database("garden.rdb", RECORDS)
    window = session.open_database(session.start(), "garden.rdb")

    search(session, window, "tulip")
    harness.on_screen(lambda: window.row_shows_text("idlist", 1)
                      and not window.row_shows_text("idlist", 2), "two hits in the search list")
    window.double_click(window.row("idlist", 1))  # the second hit
    check_equal(window.read("page"), RECORDS[3][1], "the page after opening the second hit")
    check_equal(window.read("idfield"), "4", "the number of the opened hit")

    search(session, window, "shrubs", keys=True)
    harness.on_screen(lambda: window.row_shows_text("idlist", 0)
                      and not window.row_shows_text("idlist", 1), "one hit of the key search")
    window.double_click(window.row("idlist", 0))
    check_equal(window.read("page"), RECORDS[2][1], "the page after a key search")
    check_equal(window.read("urlfield"), "flowers shrubs", "the keywords of the opened hit")


harness.main(scenario)
