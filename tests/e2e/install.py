"""cmake --install into a folder of the user's (its name with a blank and a dollar sign)
puts the program and clipnest-db into that folder, the icon under share/icons and a valid
desktop entry whose Exec names the installed program; started from the desktop entry's
Exec, the program makes its data folder beside itself there."""

import os
import re
import subprocess

import harness
from harness import check, check_equal


def desktop_entry(path):
    """The keys of a desktop entry's main group, string escapes undone."""
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    entry = {}
    for line in path.read_text().splitlines():
        key, equals, value = line.partition("=")
        if equals:
            entry[key] = re.sub(r"\\(.)", lambda m: escapes.get(m.group(1), m.group(0)), value)
    return entry


def exec_arguments(command):
    """The arguments of an Exec value: blanks separate them, double quotes group them, and
    inside quotes a backslash takes the next character literally."""
    arguments = re.findall(r'"((?:[^"\\]|\\.)*)"|(\S+)', command)
    return [re.sub(r"\\(.)", r"\1", quoted) if quoted else plain for quoted, plain in arguments]


def scenario(session, build):
    prefix = session.work / "my apps" / "clip$nest"
    done = subprocess.run(["cmake", "--install", str(build), "--prefix", str(prefix)],
                          capture_output=True, text=True, timeout=120)
    check(done.returncode == 0, f"cmake --install failed: {done.stderr}")
    for program in ("clipnest", "clipnest-db"):
        check(os.access(prefix / program, os.X_OK), f"{program} is not installed in the folder")
    entry_file = prefix / "share" / "applications" / "org.example.clipnest.desktop"
    validated = subprocess.run(["desktop-file-validate", str(entry_file)], capture_output=True,
                               text=True)
    check(validated.returncode == 0 and not validated.stdout.strip(),
          f"the desktop entry is not valid: {validated.stdout}{validated.stderr}")
    entry = desktop_entry(entry_file)
    check_equal(entry["Name"], "Clipnest", "the desktop entry's name")
    check_equal(exec_arguments(entry["Exec"]), [str(prefix / "clipnest")], "Exec")
    check_equal(entry["TryExec"], str(prefix / "clipnest"), "TryExec")
    check(os.path.isfile(entry["Icon"]) and entry["Icon"].startswith(str(prefix)),
          f"the icon {entry['Icon']} is not installed")
    check((prefix / "share/icons/hicolor/scalable/apps/org.example.clipnest.svg").is_file(),
          "no scalable icon")

    chooser = session.start(program=exec_arguments(entry["Exec"])[0])
    check((prefix / "Put data files here!").is_dir(), "no data folder beside the installed program")
    check(not session.data.exists(), "the data folder was made beside another program file")
    chooser.key("ctrl+q")
    check_equal(session.wait_for_end(), 0, "the exit code")


harness.main(scenario)
