"""Load File! and Export Record! through the real file dialogs, answered by typing a path and
Return: the loaded file becomes the page (each carriage return a line feed) with its name as
the keywords and the next record number; the export writes the page as the field gives it,
in UTF-8. A cancelled dialog changes nothing. No-break spaces and line and paragraph separators
pasted through the clipboard or loaded are stored, copied and exported as they were."""

import harness
from harness import TOOLKIT_WINDOW, check, check_equal


def answer_file_dialog(session, title, path):
    dialog = session.display.window(title, TOOLKIT_WINDOW)
    dialog.key("ctrl+a")  # the file name field has the focus; replace what it suggests
    dialog.type(str(path))
    dialog.key("Return")
    session.display.wait_gone(title)


def scenario(session):
    letters = session.work / "letters"
    letters.mkdir()
    loaded = letters / "notes.txt"
    loaded.write_bytes("Grüße aus Köln\r\nzweite Zeile\r\n".encode("utf-8"))
    window = session.new_database(session.start(), "notes")

    window.click("launch")
    answer_file_dialog(session, "Open", loaded)
    page = "Grüße aus Köln\n\nzweite Zeile\n\n"
    check_equal(window.read("page"), page, "the page after loading")
    check_equal(window.read("urlfield"), "notes.txt", "the keywords after loading")
    check_equal(window.read("idfield"), "2", "the record number after loading")

    exported = letters / "exported page"
    window.click("export")
    answer_file_dialog(session, "Save As", exported)
    window.wait_idle()
    check(exported.exists(), "no file was exported")
    check_equal(exported.read_bytes(), page.replace("\n", "\r\n").encode("utf-8"),
                "the exported bytes")

    window.click("export")
    dialog = session.display.window("Save As", TOOLKIT_WINDOW)
    dialog.key("Escape")
    session.display.wait_gone("Save As")
    check_equal(sorted(p.name for p in letters.iterdir()), ["exported page", "notes.txt"],
                "the files after a cancelled export")
    check_equal(window.read("page"), page, "the page after a cancelled export")

    touchy = "a\u00a0b\u2028c\u2029d"
    session.display.set_selection(touchy)
    window.select_all_of("page")
    window.key("ctrl+v")
    check_equal(window.read("page"), touchy, "the pasted page copied back")
    window.click("savrec")
    record = session.records("notes.rdb")["2"]
    check_equal(record["TEXT"], touchy + "\nSAVED: " + record["DATE"], "the pasted page stored")

    spaced = session.work / "no-break space.txt"
    spaced.write_bytes(b"x\xc2\xa0y")
    window.click("launch")
    answer_file_dialog(session, "Open", spaced)
    exported = session.work / "no-break space exported"
    window.click("export")
    answer_file_dialog(session, "Save As", exported)
    window.wait_idle()
    check_equal(exported.read_bytes(), b"x\xc2\xa0y", "the loaded no-break space exported")


harness.main(scenario)
