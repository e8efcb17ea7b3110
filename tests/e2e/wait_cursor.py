"""The wait cursor: while a search through 200,000 records runs longer than a moment, the
pointer over the window is the wait cursor; the normal pointer comes back when it ends. A
search that ends within a moment needs none, so the wait cursor is demanded only of a search
that ran clearly longer."""

import threading
import time

import harness
from harness import check

RECORD_COUNT = 200000
CLEARLY_LONGER = 1.0  # seconds; the wait cursor shows after a quarter of one


def scenario(session):
    session.make_database("big.rdb", [
        (str(number), f"Record {number} tells of gardens and weather.", f"key {number}",
         "1/5/25 9:00:00 AM") for number in range(1, RECORD_COUNT + 1)])
    window = session.open_database(session.start(), "big.rdb")
    window.click("searchtext")
    window.type_into("urlfield", "weather")
    window.hover("reallydelete")
    pointer = harness.PointerWatch(session.display.name)
    time.sleep(0.2)
    normal = pointer.image()

    ended = threading.Event()
    window.click("reallydelete")
    started = time.monotonic()
    threading.Thread(target=lambda: (window.wait_idle(), ended.set()), daemon=True).start()
    shown = set()
    while not ended.wait(0.02):
        shown.add(pointer.image())
        check(time.monotonic() - started < 60, "the search did not end within a minute")
    took = time.monotonic() - started
    time.sleep(0.2)
    check(pointer.image() == normal, "the normal pointer did not come back after the search")
    print(f"the search took {took:.2f} s")
    if took > CLEARLY_LONGER:
        check(shown - {normal}, f"the search ran {took:.1f} s without a wait cursor")
    harness.on_screen(lambda: window.row_shows_text("idlist", 0), "the hits of the search")
    pointer.close()


harness.main(scenario)
