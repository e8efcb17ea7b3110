"""New!: the typed name becomes NAME.rdb holding record one, the chooser closes and the record
window opens, centred horizontally in the upper part of the screen, with tool tips and
record one listed: double-clicking its row shows the welcome text, its number and the
maker's web site."""

import harness
from harness import MAKER_WEB_SITE, SCREEN, WELCOME_TEXT, check, check_equal


def scenario(session):
    chooser = session.start()
    window = session.new_database(chooser, "notes")
    check_equal(session.display.visible_titles(), ["Clipnest! notes.rdb"],
                "the windows on screen")

    left, top, width, height = window.geometry()
    check_equal(left, (SCREEN[0] - width) // 2, "the record window's left edge")
    check(0 <= top and top + height // 2 < SCREEN[1] // 2,
          f"the record window's top edge {top} is not in the upper part of the screen")

    window.hover("savrec")
    harness.wait_until(session.tool_tip_shown, "the tool tip of Save Record!")

    records = session.records("notes.rdb")
    check_equal(sorted(records), ["1"], "the records of the new database")
    check_equal(records["1"]["TEXT"], WELCOME_TEXT, "record one's text")
    check_equal(records["1"]["URL"], MAKER_WEB_SITE, "record one's keywords")

    harness.on_screen(lambda: window.row_shows_text("idlist2", 1)
                      and not window.row_shows_text("idlist2", 2),
                      "the row id and one record in the record number list")
    check_equal(window.read("page"), "", "the page of a new record window")
    window.double_click(window.row("idlist2", 1))
    check_equal(window.read("page"), WELCOME_TEXT, "the page after opening record one")
    check_equal(window.read("idfield"), "1", "the record number field")
    check_equal(window.read("urlfield"), MAKER_WEB_SITE, "the keyword field")


harness.main(scenario)
