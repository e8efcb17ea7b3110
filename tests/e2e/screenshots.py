"""Screenshots of the program for the README, made by driving it like the scenarios: the
chooser, the record window with a page, the search panel with its hits, the delete
confirmation and the about window, as small PNG files in the --out folder."""

import os
import subprocess
import time

import harness
from harness import RED

RECORDS = [
    ("1", harness.WELCOME_TEXT, harness.MAKER_WEB_SITE, "5/14/25 8:02:11 AM"),
    ("2", "Tulips want a sunny bed and soil that drains well.\n"
          "Plant the bulbs in October, three times as deep\n"
          "as they are tall, the pointed end up.\n\n"
          "Water once after planting, then leave them be\n"
          "until the spring.\n"
          "SAVED: 5/14/25 8:15:40 AM", "tulips bulbs autumn", "5/14/25 8:15:40 AM"),
    ("3", "Roses: prune in March, just above an outward facing bud.\n"
          "SAVED: 5/14/25 8:21:03 AM", "roses pruning", "5/14/25 8:21:03 AM"),
    ("4", "Tulip festival by the river, last weekend of April.\n"
          "SAVED: 5/14/25 8:30:57 AM", "outings", "5/14/25 8:30:57 AM"),
    ("5", "Seed order: sweet peas, cosmos, two packets of tulip mix.\n"
          "SAVED: 5/14/25 9:02:18 AM", "orders", "5/14/25 9:02:18 AM"),
]


def save(window, out, name):
    """A screenshot of the window alone, small and without metadata."""
    shot = out / f"{name}.png"
    window.screenshot(shot)
    subprocess.run(["convert", str(shot), "-strip", "-define", "png:compression-level=9",
                    str(shot)], check=True)


def scenario(session, out):
    out.mkdir(parents=True, exist_ok=True)
    session.make_database("garden.rdb", RECORDS)
    session.make_database("recipes.rdb", RECORDS[:1])
    session.make_database("Ga25514930.rdb", RECORDS[:2])
    chooser = session.start()
    chooser.click(chooser.row("launchbox", os.listdir(session.data).index("garden.rdb")))
    chooser.hover("instruct")  # the pointer away from the buttons
    save(chooser, out, "chooser")

    window = session.open_database(chooser, "garden.rdb")
    window.double_click(window.row("idlist2", 2))
    window.click("page")
    window.key("ctrl+Home")
    window.hover("idfield")
    time.sleep(0.3)
    save(window, out, "record-window")

    window.click("searchtext")
    window.type_into("urlfield", "tulip")
    window.click("reallydelete")
    harness.on_screen(lambda: window.row_shows_text("idlist", 2), "three hits")
    window.hover("idfield")
    save(window, out, "search")

    window.double_click(window.row("idlist", 2))
    window.click("delrec")
    harness.on_screen(lambda: window.shows_colour("explaintext", RED), "the delete question")
    window.hover("idfield")
    save(window, out, "delete-confirmation")
    window.click("cancel")

    window.choose_menu_item("Help")
    about = session.about_window()
    about.hover("StaticText1")
    save(about, out, "about")
    about.click("ok")


harness.main(scenario)
