"""The package made by cpack is the installed folder, relocatable: it holds, without a top
folder (it is unpacked into the installation's folder), the program, clipnest-db (both
stripped), make-desktop-entry, the icons at every size, the AppStream metainfo (valid, when
appstreamcli is there), the manual page and the bash
completion, and no file that names the folder it was built or staged in. Moved anywhere (a name
with a blank and a dollar sign), its tool runs and make-desktop-entry writes a valid entry
naming the moved program.

usage: relocatable.py BUILD_FOLDER"""

import os
import re
import shutil
import sys
import tarfile
import tempfile
from pathlib import Path

from checks import check, run


def elf_sections(path):
    listed = run(["readelf", "-S", "-W", str(path)])
    check(listed.returncode == 0, f"readelf failed on {path}: {listed.stderr}")
    return set(re.findall(r"\]\s+(\.\S+)", listed.stdout))


def main():
    build = Path(sys.argv[1]).resolve()
    with tempfile.TemporaryDirectory() as scratch:
        scratch = Path(scratch)
        made = run(["cpack", "-B", str(scratch / "out")], cwd=build)
        check(made.returncode == 0, f"cpack failed: {made.stdout}{made.stderr}")
        packages = list((scratch / "out").glob("clipnest-*.tar.gz"))
        check(len(packages) == 1, f"cpack made {packages}")
        with tarfile.open(packages[0]) as package:
            tops = {Path(member.name).parts[0] for member in package.getmembers()}
            check(tops == {"clipnest", "clipnest-db", "make-desktop-entry", "share"},
                  f"the package does not hold the folder's contents without a top folder: {tops}")
            package.extractall(scratch / "unpacked")
        folder = scratch / "unpacked"

        for program in ("clipnest", "clipnest-db", "make-desktop-entry"):
            check(os.access(folder / program, os.X_OK), f"{program} is not in the folder")
        for program in ("clipnest", "clipnest-db"):
            sections = elf_sections(folder / program)
            check(".symtab" not in sections and not any(s.startswith(".debug") for s in sections),
                  f"{program} is not stripped: {sorted(sections)}")
        icons = folder / "share/icons/hicolor"
        for size in (16, 32, 48, 64, 128, 256):
            check((icons / f"{size}x{size}/apps/org.example.clipnest.png").is_file(), f"no {size} pixel icon")
        check((icons / "scalable/apps/org.example.clipnest.svg").is_file(), "no scalable icon")
        metainfo = folder / "share/metainfo/org.example.clipnest.metainfo.xml"
        check(metainfo.is_file(), "no AppStream metainfo")
        check((folder / "share/man/man1/clipnest-db.1").is_file(), "no manual page")
        check((folder / "share/bash-completion/completions/clipnest-db").is_file(), "no bash completion")
        check(not (folder / "share/applications/org.example.clipnest.desktop").exists(),
              "the package holds a desktop entry naming the folder it was staged in")

        for path in folder.rglob("*"):
            if path.is_file():
                data = path.read_bytes()
                for named in (str(build).encode(), b"_CPack_Packages"):
                    check(named not in data, f"{path.relative_to(folder)} names {named.decode()}")

        if shutil.which("appstreamcli"):
            valid = run(["appstreamcli", "validate", "--no-net", str(metainfo)])
            check(valid.returncode == 0, f"the metainfo is not valid: {valid.stdout}{valid.stderr}")

        moved = scratch / "my apps" / "clip$nest"
        moved.parent.mkdir()
        folder.rename(moved)
        version = run([str(moved / "clipnest-db"), "--version"])
        check(version.returncode == 0 and version.stdout.startswith("clipnest-db "),
              f"the moved tool does not run: {version.stdout}{version.stderr}")
        written = run([str(moved / "make-desktop-entry")])
        check(written.returncode == 0, f"make-desktop-entry failed: {written.stderr}")
        entry = moved / "share/applications/org.example.clipnest.desktop"
        if shutil.which("desktop-file-validate"):
            valid = run(["desktop-file-validate", str(entry)])
            check(valid.returncode == 0 and not valid.stdout.strip(), f"the entry is not valid: {valid.stdout}")
        lines = dict(line.split("=", 1) for line in entry.read_text().splitlines() if "=" in line)
        check(lines["Exec"] == '"' + str(moved / "clipnest").replace("$", "\\\\$") + '"', f"Exec is {lines['Exec']}")
        check(lines["TryExec"] == str(moved / "clipnest"), f"TryExec is {lines['TryExec']}")
        check(lines["Icon"] == str(moved / "share/icons/hicolor/256x256/apps/org.example.clipnest.png"), f"Icon is {lines['Icon']}")
        check(lines["Keywords"].endswith(";"), "no Keywords")
        # One application id names the metainfo, the entry it launches and the icons.
        meta = (moved / "share/metainfo" / metainfo.name).read_text()
        app_id = re.search(r"<id>([^<]+)</id>", meta).group(1)
        check(f'<launchable type="desktop-id">{app_id}.desktop</launchable>' in meta, "the metainfo launches another entry")
        check(metainfo.name == f"{app_id}.metainfo.xml" and entry.name == f"{app_id}.desktop"
              and Path(lines["Icon"]).name == f"{app_id}.png", f"not every file is named after {app_id}")
    print("package relocatable")


main()
