"""SIGTERM and SIGHUP (what a desktop session sends at logout, and a closing terminal) are
taken as File > Quit: the open database is backed up, the backup is told, the database is let
go (no journal left) and the program ends with exit code 0. A SIGTERM while the program
closes after a SIGHUP ends it at once, and the database is still whole."""

import os
import signal

import harness
from harness import check, check_equal


def saved_session(session, name):
    window = session.new_database(session.start(), name)
    window.type_into("page", f"Kept in {name}")
    window.click("savrec")
    check_equal(window.read("idfield"), "2", "the record number after saving")
    return window


def scenario(session):
    saved_session(session, "notes")
    session.process.send_signal(signal.SIGTERM)
    session.answer_message("Clipnest has been backed up!")
    check_equal(session.wait_for_end(), 0, "the exit code after SIGTERM")
    backups = [entry for entry in os.listdir(session.data) if entry != "notes.rdb"]
    check(len(backups) == 1, f"SIGTERM made the backups {backups}")
    check_equal(session.records(backups[0]), session.records("notes.rdb"), "the backup's records")
    check(not any(entry.endswith("-journal") for entry in os.listdir(session.data)),
          "a journal was left beside the database after SIGTERM")

    saved_session(session, "twice")
    session.process.send_signal(signal.SIGHUP)
    session.display.window("Message", harness.TOOLKIT_WINDOW)  # quitting as File > Quit does
    session.process.send_signal(signal.SIGTERM)
    check_equal(session.wait_for_end(timeout=5.0), -signal.SIGTERM, "the end after a second SIGTERM")
    records = session.records("twice.rdb")
    text = records.get("2", {}).get("TEXT", "")
    check(text.startswith("Kept in twice\n"), f"record 2 after a second SIGTERM holds {text!r}")


harness.main(scenario)
