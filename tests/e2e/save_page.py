"""Save Record!: a typed page with keywords is stored as record 2 with its stamp line; the
window shows the stored text and its number, and the number is listed: opening another
record and then the row of record 2 brings the page back. Ctrl+A in the keyword field selects
the page."""

import harness
from harness import HIGHLIGHT, WELCOME_TEXT, check, check_equal


def scenario(session):
    window = session.new_database(session.start(), "notes")
    page = "Apples and pears\ngrow in the orchard\nbehind the old mill."
    window.type_into("page", page)
    window.type_into("urlfield", "fruit orchard")
    window.click("savrec")

    check_equal(window.read("idfield"), "2", "the record number after saving")
    record = session.records("notes.rdb")["2"]
    check(record["DATE"], "record 2 has no date")
    stored = page + "\nSAVED: " + record["DATE"]
    check_equal(record["TEXT"], stored, "the stored text with its stamp line")
    check_equal(record["URL"], "fruit orchard", "the stored keywords")
    check_equal(window.read("page"), stored, "the page after saving")

    window.click("page")  # the caret into the page: nothing selected
    window.click("urlfield")
    harness.on_screen(lambda: not window.shows_colour("page", HIGHLIGHT),
                      "the page without a selection")
    window.key("ctrl+a")  # Select All takes the page, wherever the focus is
    harness.on_screen(lambda: window.shows_colour("page", HIGHLIGHT, at_least=200),
                      "the page selected by Ctrl+A")

    window.double_click(window.row("idlist2", 1))
    check_equal(window.read("page"), WELCOME_TEXT, "the page after opening record one")
    window.double_click(window.row("idlist2", 2))
    check_equal(window.read("page"), stored, "the page after opening the listed record 2")
    check_equal(window.read("urlfield"), "fruit orchard", "the keywords of record 2")


harness.main(scenario)
