"""Deleting: Delete Current Record! asks in the red panel text, Cancel! goes back to the page
unchanged, Continue! removes the record shown; record one is refused with a message."""

import harness
from harness import RED, check_equal

RECORDS = [
    ("1", harness.WELCOME_TEXT, harness.MAKER_WEB_SITE, "1/5/25 9:00:00 AM"),
    ("2", "Beans climb the fence.", "garden", "1/5/25 9:01:00 AM"),
    ("3", "Carrots like sandy soil.", "garden", "1/5/25 9:02:00 AM"),
]


def ask_to_delete(window):
    window.click("delrec")
    harness.on_screen(lambda: window.shows_colour("explaintext", RED), "the question in red")


def scenario(session):
    session.make_database("garden.rdb", RECORDS)
    window = session.open_database(session.start(), "garden.rdb")

    window.double_click(window.row("idlist2", 2))
    ask_to_delete(window)
    window.click("cancel")
    check_equal(window.read("page"), RECORDS[1][1], "the page after cancelling")
    harness.on_screen(lambda: not window.shows_colour("explaintext", RED),
                      "no question after Cancel!")

    window.double_click(window.row("idlist2", 3))
    ask_to_delete(window)
    window.click("reallydelete")
    window.click("cancel")
    check_equal(window.read("page"), "", "the page after the delete")
    check_equal(sorted(session.records("garden.rdb")), ["1", "2"], "the records after the delete")

    window.double_click(window.row("idlist2", 1))
    ask_to_delete(window)
    window.click("reallydelete")
    session.answer_message("You may not delete record one!")
    check_equal(sorted(session.records("garden.rdb")), ["1", "2"], "the records after refusing")


harness.main(scenario)
