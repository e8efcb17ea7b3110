"""A page of 16,000 characters pasted through the clipboard is told to be split, then stored
as records 2, 3 and 4 holding 7,500, 7,500 and 1,000 characters of it, each with its stamp
line and the note that chains the segments; the window shows the last segment."""

import harness
from harness import check_equal


def scenario(session):
    window = session.new_database(session.start(), "notes")
    page = "".join(f"{number:04d} seed " for number in range(1600))
    check_equal(len(page), 16000, "the length of the page to paste")
    session.display.set_selection(page)
    window.click("page")
    window.key("ctrl+v")
    window.click("savrec")
    session.answer_message("This page is too large it will now be split into several records!")

    check_equal(window.read("idfield"), "4", "the record number after saving")
    records = session.records("notes.rdb")
    check_equal(sorted(records), ["1", "2", "3", "4"], "the records after saving")
    stamp = "\nSAVED: " + records["2"]["DATE"] + "\n"
    expected = {
        "2": page[:7500] + stamp + "This record has been split segment 2 is on record # 3",
        "3": page[7500:15000] + stamp + "This record has been split segment 3 is on record # 4",
        "4": page[15000:] + stamp + "This is the last record! The first segment is on record # 2",
    }
    for number, text in expected.items():
        check_equal(records[number]["TEXT"], text, f"the text of record {number}")
        check_equal(records[number]["DATE"], records["2"]["DATE"], f"the date of record {number}")
    check_equal(window.read("page"), expected["4"], "the page after saving")


harness.main(scenario)
