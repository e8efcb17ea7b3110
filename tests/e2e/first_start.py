"""First start: a copy of the program started from another working directory makes its data
folder beside itself and shows the chooser alone, at its layout's size, with the program's
icon and its help texts as tool tips. Help > About Clipnest! opens the modal about window:
Ctrl+Q does not reach the chooser beneath it, and Return presses OK!. Ctrl+Q then ends the
program with exit code 0."""

import time

import harness
from harness import BACKGROUND, check, check_equal


def scenario(session):
    chooser = session.start()
    check(session.data.is_dir(), "no data folder beside the program")
    check(not (session.elsewhere / "Put data files here!").exists(),
          "a data folder was made in the working directory")
    check_equal(session.display.visible_titles(), ["Select Database!"], "the windows on screen")
    _, _, width, height = chooser.geometry()
    check_equal(width, 315, "the chooser's width")
    check(height > 373, f"the chooser is {height} high: no menu bar above its content")
    check_equal(chooser.icon_size(), (256, 256), "the size of the chooser's window icon")
    harness.on_screen(lambda: chooser.shows_colour((0, 100, 40, 100), BACKGROUND, at_least=4000),
                      "the chooser's background in the layout's blue")
    harness.on_screen(lambda: chooser.shows_colour((50, 60, 210, 200), (255, 255, 255),
                                                   at_least=210 * 200),
                      "an empty list for the empty data folder")

    check(not session.tool_tip_shown(), "a tool tip shows before the pointer is there")
    chooser.hover("new1")
    harness.wait_until(session.tool_tip_shown, "the tool tip of New!")

    chooser.choose_menu_item("Help")
    about = session.about_window()
    chooser.key("ctrl+q")  # the modal about window blocks the chooser and its menu
    time.sleep(0.5)
    check(session.running(), "the program ended while the about window was open")
    about.key("Return")
    session.display.wait_gone("About Clipnest!")
    check_equal(session.display.visible_titles(), ["Select Database!"], "the windows on screen")

    chooser.key("ctrl+q")
    check_equal(session.wait_for_end(), 0, "the exit code after Ctrl+Q")


harness.main(scenario)
