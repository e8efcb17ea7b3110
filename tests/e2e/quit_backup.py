"""File > Quit in the record window makes the automatic backup, tells it, lets go of the
database for the scratch database in the configuration folder and ends the program with
exit code 0."""

import os
import re

import harness
from harness import check, check_equal


def scenario(session):
    window = session.new_database(session.start(), "notes")
    window.type_into("page", "Kept in the backup")
    window.click("savrec")
    check_equal(window.read("idfield"), "2", "the record number after saving")

    window.choose_menu_item("File")
    session.answer_message("Clipnest has been backed up!")
    check_equal(session.wait_for_end(), 0, "the exit code after File > Quit")

    backups = [name for name in os.listdir(session.data) if name != "notes.rdb"]
    check(len(backups) == 1 and re.fullmatch(r"no\d{7,12}\.rdb", backups[0]),
          f"the data folder holds {backups} besides notes.rdb")
    check_equal(session.records(backups[0]), session.records("notes.rdb"), "the backup's records")
    check((session.config / "deletemeQX").is_file(), "no scratch database in the config folder")
    check(not any(name.endswith("-journal") for name in os.listdir(session.data) + os.listdir(session.config)),
          "a journal was left beside a closed database")


harness.main(scenario)
