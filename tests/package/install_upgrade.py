"""The installing commands of the README, run as written on a fresh home (HOME a new folder,
`build` the build folder): the folder, its desktop entry and completion linked where the
desktop and bash look, both by cmake --install and by the package. An upgrade, a later package
unpacked the same way, replaces the program and keeps the databases of the data folder. A
staged install (DESTDIR) under a prefix with a percent sign writes everything under the stage,
its desktop entry naming the final prefix (valid for desktop-file-validate). The binaries are
hardened: position-independent, RELRO bound now, stack protector and checked buffer functions.

usage: install_upgrade.py SOURCE_FOLDER BUILD_FOLDER"""

import os
import re
import shutil
import sys
import tarfile
import tempfile
from pathlib import Path

from checks import check, run


def readme_blocks(source):
    """The command blocks (indented by four blanks) of the README's Installing section."""
    text = (source / "README.md").read_text()
    section = text.split("\n## Installing\n", 1)[1].split("\n## ", 1)[0]
    blocks, current = [], []
    for line in section.splitlines():
        if line.startswith("    "):
            current.append(line[4:])
        elif current:
            blocks.append("\n".join(current))
            current = []
    if current:
        blocks.append("\n".join(current))
    return blocks


def entry_keys(path):
    return dict(line.split("=", 1) for line in path.read_text().splitlines() if "=" in line)


def check_hardened(program):
    header = run(["readelf", "-h", "-d", "-l", "-W", "--dyn-syms", str(program)])
    check(header.returncode == 0, f"readelf failed on {program}: {header.stderr}")
    out = header.stdout
    check(re.search(r"Type:\s+DYN", out) and "PIE" in out, f"{program.name} is not position-independent")
    check("GNU_RELRO" in out, f"{program.name} has no RELRO segment")
    check(re.search(r"\(FLAGS\).*BIND_NOW", out) or re.search(r"\(FLAGS_1\).*NOW", out), f"{program.name} is not bound now")
    check("__stack_chk_fail" in out, f"{program.name} has no stack protector")
    check(re.search(r"__\w+_chk@", out), f"{program.name} uses no checked buffer function")


def main():
    source, build = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    for program in ("clipnest", "clipnest-db"):
        check_hardened(build / "bin" / program)

    with tempfile.TemporaryDirectory() as scratch:
        scratch = Path(scratch)
        # The README's commands, each block as written, in a folder whose `build` is the build.
        home, work = scratch / "home", scratch / "work"
        home.mkdir()
        work.mkdir()
        (work / "build").symlink_to(build)
        environment = dict(os.environ, HOME=str(home))
        blocks = readme_blocks(source)
        check(len(blocks) >= 2, f"the README's Installing section has {len(blocks)} command blocks")
        folder = home / ".local/opt/clipnest"
        entry_link = home / ".local/share/applications/org.example.clipnest.desktop"
        completion_link = home / ".local/share/bash-completion/completions/clipnest-db"
        for number, block in enumerate(blocks[:2]):
            done = run(["bash", "-e", "-c", block], cwd=work, env=environment)
            check(done.returncode == 0, f"README block {number + 1} failed:\n{block}\n{done.stdout}{done.stderr}")
            check((folder / "clipnest").is_file(), f"block {number + 1}: no program in {folder}")
            entry = folder / "share/applications/org.example.clipnest.desktop"
            check(entry.is_file(), f"block {number + 1}: no desktop entry")
            check(entry_keys(entry)["TryExec"] == str(folder / "clipnest"), f"block {number + 1}: the entry names another program")
            if number == 0:
                check(entry_link.resolve() == entry.resolve(), "the entry is not linked into the desktop's menu")
                check(completion_link.resolve().is_file(), "the completion is not linked")
                shutil.rmtree(folder)

        # An upgrade: a later package unpacked onto the folder keeps the data folder's databases.
        data = folder / "Put data files here!"
        data.mkdir()
        made = run([str(folder / "clipnest-db"), "--new", str(data / "Notes.rdb")])
        check(made.returncode == 0, f"no database made: {made.stderr}")
        kept = (data / "Notes.rdb").read_bytes()
        (folder / "make-desktop-entry").write_text("the earlier version's\n")
        later = run(["cpack", "-B", str(scratch / "later"), "-D", "CPACK_PACKAGE_FILE_NAME=clipnest-1.1-later"], cwd=build)
        check(later.returncode == 0, f"cpack failed: {later.stdout}{later.stderr}")
        with tarfile.open(scratch / "later/clipnest-1.1-later.tar.gz") as package:
            check(not any(Path(m.name).parts[0] == "Put data files here!" for m in package.getmembers()),
                  "the package holds a data folder")
        unpacked = run(["tar", "-xzf", str(scratch / "later/clipnest-1.1-later.tar.gz"), "-C", str(folder)])
        check(unpacked.returncode == 0, f"tar failed: {unpacked.stderr}")
        check((folder / "make-desktop-entry").read_text().startswith("#!/bin/sh"), "the upgrade did not replace the program")
        check((data / "Notes.rdb").read_bytes() == kept, "the upgrade changed the user's database")

        # A staged install: nothing outside the stage, the entry names the final prefix.
        stage, prefix = scratch / "stage", "/opt/clip%nest"
        staged = run(["cmake", "--install", str(build), "--strip", "--prefix", prefix],
                     env=dict(os.environ, DESTDIR=str(stage)))
        check(staged.returncode == 0, f"the staged install failed: {staged.stdout}{staged.stderr}")
        check(not Path(prefix).exists(), f"the staged install wrote into {prefix}")
        entry = stage / "opt/clip%nest/share/applications/org.example.clipnest.desktop"
        check(entry.is_file(), "the staged install has no desktop entry")
        keys = entry_keys(entry)
        check(keys["Exec"] == '"/opt/clip%%nest/clipnest"', f"Exec is {keys['Exec']}")
        check(keys["TryExec"] == "/opt/clip%nest/clipnest", f"TryExec is {keys['TryExec']}")
        check(keys["Icon"] == "/opt/clip%nest/share/icons/hicolor/256x256/apps/org.example.clipnest.png", f"Icon is {keys['Icon']}")
        check(str(stage) not in entry.read_text(), "the entry names the stage")
        if shutil.which("desktop-file-validate"):
            valid = run(["desktop-file-validate", str(entry)])
            check(valid.returncode == 0 and not valid.stdout.strip(), f"the staged entry is not valid: {valid.stdout}")
    print("installs, upgrades and staged installs work")


main()
