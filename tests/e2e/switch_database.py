"""New DB: the record window backs the database up (told in a message), closes, and a new
chooser lists the data folder with the backup copy; New! refuses the name in other capitals
(two messages); double-clicking the database opens it again with the page of the closed
window and the next number found afresh."""

import os
import re

import harness
from harness import check, check_equal


def scenario(session):
    window = session.new_database(session.start(), "notes")
    window.type_into("page", "First page")
    window.type_into("urlfield", "first")
    window.click("savrec")
    check_equal(window.read("idfield"), "2", "the record number after saving")
    shown = window.read("page")

    window.click("newdb")
    session.answer_message("Clipnest has been backed up!")
    chooser = session.chooser()
    session.display.wait_gone("Clipnest! notes.rdb")
    entries = sorted(os.listdir(session.data))
    check_equal(len(entries), 2, "the entries of the data folder")
    backup = entries[0]
    check(re.fullmatch(r"no\d{7,12}\.rdb", backup), f"{backup} is no backup name")
    check_equal((session.data / backup).read_bytes(), (session.data / "notes.rdb").read_bytes(),
                "the backup copy's bytes (the saved pages, as the closed file holds them)")
    harness.on_screen(lambda: chooser.row_shows_text("launchbox", 1)
                      and not chooser.row_shows_text("launchbox", 2), "the two entries listed")
    check_equal(chooser.read("nameinput"), "", "the new chooser's name field")
    chooser.type_into("nameinput", "NOTES")
    chooser.click("new1")
    session.answer_message("That name is already being used! Please choose another name!")
    session.answer_message("Enter a new name in the name field!")
    check_equal(len(os.listdir(session.data)), 2, "the entries after a clashing name")

    window = session.open_database(chooser, "notes.rdb")
    check_equal(window.read("page"), shown, "the page carried into the reopened window")
    check_equal(window.read("urlfield"), "first", "the keywords carried into it")
    window.click("savrec")
    check_equal(window.read("idfield"), "3", "the record number of the next save")
    check_equal(sorted(session.records("notes.rdb")), ["1", "2", "3"], "the records")


harness.main(scenario)
