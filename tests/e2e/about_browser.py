"""About from the record window: Help > About Clipnest! opens the modal about window, which
keeps clicks from the record window; Go! hands the maker's web site to the browser (a stub on
PATH here) and leaves the window open; OK! closes it and the record window works again."""

import harness
from harness import MAKER_WEB_SITE, check_equal


def scenario(session):
    window = session.new_database(session.start(), "notes")
    window.type_into("page", "Typed before the about window")
    window.choose_menu_item("Help")
    about = session.about_window()
    check_equal(about.read("aboutfield2"), MAKER_WEB_SITE, "the address in the about window")

    window.click("savrec")  # blocked by the modal about window
    window.wait_idle()
    check_equal(sorted(session.records("notes.rdb")), ["1"], "the records while about is open")
    about.click("gou")
    harness.wait_until(session.browser_calls, "the browser to be called")
    check_equal(session.browser_calls(), [MAKER_WEB_SITE], "what the browser was given")
    check_equal(session.display.visible_titles(), ["About Clipnest!", "Clipnest! notes.rdb"],
                "the windows after Go!")

    about.click("ok")
    session.display.wait_gone("About Clipnest!")
    window.click("savrec")
    check_equal(window.read("idfield"), "2", "the record number of a save after about")


harness.main(scenario)
