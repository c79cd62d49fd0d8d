#!/usr/bin/python3
"""Checks what the files of scripts/package are made of, on the machine that made them.

  release_check.py PACKAGE_DIR LICENSE

  hardening  every program of the Debian package passes hardening-check (PIE, stack
             protector, fortify, read-only relocations, immediate binding; control-flow
             protection is not asked, as no program of Debian 12 can have it: the C library's
             start files lack its marks), and lintian gives no hardening tag
  licence    the package's copyright file is in Debian's machine-readable format with Files: *
             under License: Zlib and that licence's text, the software-centre entry names it,
             the zip holds LICENSE.txt (the LICENSE file given, with Windows line ends) and
             the page names it at its top and on its end page
  windows    the zip's ffxdemo.exe: dynamic base, NX and high-entropy addresses, the stack
             protector's runtime, the version record (version, product name, description,
             copyright) and the icon at each size up to 256
  times      the time of every file is the same: the Debian package's members, the zip's
             entries (in UTC) and the executable's link time

Debian's Python (python3-pefile). Exit code 0 when all pass, 1 when one does not (each
failure says what is wrong), 2 for a wrong command line or missing files.
"""

import calendar
import glob
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import zipfile

import pefile

# The features hardening-check must find, by the names it prints.
HARDENING = ("Position Independent Executable", "Stack protected", "Fortify Source functions",
             "Read-only relocations", "Immediate binding")
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
VERSION_FIELDS = ("FileDescription", "FileVersion", "LegalCopyright", "ProductName",
                  "ProductVersion")

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def run(*command):
    done = subprocess.run(command, capture_output=True, text=True, check=False)
    return done.returncode, done.stdout + done.stderr


def deb_members(deb, folder):
    """Unpacks the package's files into folder; (name, mtime) of each member."""
    code, said = run("dpkg-deb", "-x", deb, folder)
    if code != 0:
        raise SystemExit(f"release_check: {deb}: {said.strip()}")
    with tempfile.TemporaryDirectory() as scratch:
        tar = os.path.join(scratch, "data.tar")
        with open(tar, "wb") as out:
            subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], stdout=out, check=True)
        with tarfile.open(tar) as archive:
            return [(m.name, m.mtime) for m in archive.getmembers()]


def check_hardening(deb, tree):
    programs = []
    for folder, _, names in os.walk(tree):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                if f.read(4) == b"\x7fELF":
                    programs.append(path)
    check(programs, "hardening: the package holds no program")
    for path in programs:
        shown = os.path.relpath(path, tree)
        code, said = run("hardening-check", "--nocfprotection", path)
        for feature in HARDENING:
            line = re.search(rf"^ {feature}: (.*)$", said, re.M)
            check(line and line.group(1).startswith("yes"),
                  f"hardening: {shown}: {feature}: {line.group(1) if line else 'not reported'}")
        check(code == 0, f"hardening: hardening-check refuses {shown}:\n{said}")
    code, said = run("lintian", "--pedantic", "--display-info", "--display-experimental", deb)
    tags = sorted(set(re.findall(r"^[EWIPX]: \S+: (hardening-\S+)", said, re.M)))
    check(not tags, f"hardening: lintian tags {', '.join(tags)}")
    return len(programs)


def paragraphs(text):
    """The paragraphs of a Debian control-style file as dictionaries of their fields."""
    result = []
    for block in re.split(r"\n\s*\n", text.strip()):
        fields, name = {}, None
        for line in block.splitlines():
            if line[:1] in (" ", "\t") and name:
                fields[name] += "\n" + line
            elif ":" in line:
                name, value = line.split(":", 1)
                fields[name] = value.strip()
        result.append(fields)
    return result


def licence_text(licence):
    """The licence's terms, without its copyright line, as words."""
    body = re.sub(r"^Copyright.*\n", "", licence, flags=re.M)
    return " ".join(body.split())


def check_licence(tree, zip_path, page, licence):
    copyright_file = os.path.join(tree, "usr/share/doc/ffxdemo/copyright")
    with open(copyright_file, encoding="utf-8") as f:
        parts = paragraphs(f.read())
    check(parts and parts[0].get("Format", "").startswith(
        "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0"),
        "licence: the copyright file is not in Debian's machine-readable format")
    every = [p for p in parts if p.get("Files") == "*"]
    check(every and every[0].get("License") == "Zlib",
          "licence: the copyright file has no \"Files: *\" under \"License: Zlib\"")
    text = [p for p in parts if p.get("License", "").startswith("Zlib\n")]
    terms = "" if not text else " ".join(
        line.strip() for line in text[0]["License"].splitlines()[1:] if line.strip() != ".")
    check(terms == licence_text(licence),
          "licence: the copyright file's text of the zlib licence is not LICENSE's")
    for metainfo in glob.glob(os.path.join(tree, "usr/share/metainfo/*.xml")):
        with open(metainfo, encoding="utf-8") as f:
            check("<project_license>Zlib</project_license>" in f.read(),
                  f"licence: {os.path.basename(metainfo)} names no project_license Zlib")
    with zipfile.ZipFile(zip_path) as archive:
        names = [n for n in archive.namelist() if n.endswith("/LICENSE.txt")]
        check(len(names) == 1, "licence: the zip holds no LICENSE.txt beside the program")
        if names:
            given = archive.read(names[0]).decode("utf-8")
            check(given == licence.replace("\n", "\r\n"),
                  "licence: the zip's LICENSE.txt is not LICENSE with Windows line ends")
    with open(page, encoding="utf-8") as f:
        html = f.read()
    top = re.match(r"<!doctype html>\s*<!--(.*?)-->", html, re.S | re.I)
    check(top and "zlib licence" in top.group(1), "licence: the page's top names no zlib licence")
    ended = re.search(r'<div id="ended".*?</div>', html, re.S)
    check(ended and "zlib licence" in ended.group(0),
          "licence: the page's end page names no zlib licence")


def version_strings(pe):
    strings = {}
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                for key, value in table.entries.items():
                    strings[key.decode()] = value.decode("utf-8", "replace")
    return strings


def check_windows(zip_path, version):
    with zipfile.ZipFile(zip_path) as archive:
        names = [n for n in archive.namelist() if n.endswith("/ffxdemo.exe")]
        if not check(names, "windows: the zip holds no ffxdemo.exe"):
            return None
        data = archive.read(names[0])
    pe = pefile.PE(data=data)
    flags = pe.OPTIONAL_HEADER.DllCharacteristics
    for flag in ("DYNAMIC_BASE", "NX_COMPAT", "HIGH_ENTROPY_VA"):
        check(flags & pefile.DLL_CHARACTERISTICS[f"IMAGE_DLLCHARACTERISTICS_{flag}"],
              f"windows: ffxdemo.exe lacks {flag}")
    check(b"stack smashing detected" in data,
          "windows: ffxdemo.exe has no stack protector's runtime (libssp)")
    strings = version_strings(pe)
    for field in VERSION_FIELDS:
        check(strings.get(field), f"windows: the version record has no {field}")
    check(strings.get("ProductName") == "ffxdemo", "windows: ProductName is not \"ffxdemo\"")
    for field in ("FileVersion", "ProductVersion"):
        check(strings.get(field) == version,
              f"windows: {field} is {strings.get(field)!r}, the files' version {version!r}")
    check("zlib" in strings.get("LegalCopyright", ""), "windows: LegalCopyright names no licence")
    sizes = []
    resources = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for kind in resources.entries if resources else []:
        if kind.id == pefile.RESOURCE_TYPE["RT_ICON"]:
            for icon in kind.directory.entries:
                language = icon.directory.entries[0].data.struct
                entry = pe.get_data(language.OffsetToData, language.Size)
                if entry[1:4] == b"PNG":
                    sizes.append(int.from_bytes(entry[16:20], "big"))
                else:
                    sizes.append(int.from_bytes(entry[4:8], "little"))
    check(tuple(sorted(sizes)) == ICON_SIZES,
          f"windows: the icon's sizes are {sorted(sizes)}, not {list(ICON_SIZES)}")
    return pe.FILE_HEADER.TimeDateStamp


def check_times(members, zip_path, link_time):
    times = {mtime for _, mtime in members}
    check(len(times) == 1, f"times: the Debian package's members have {len(times)} times")
    with zipfile.ZipFile(zip_path) as archive:
        entries = {calendar.timegm(i.date_time + (0, 0, 0)) for i in archive.infolist()}
    check(len(entries) == 1, f"times: the zip's entries have {len(entries)} times")
    # A zip keeps times to two seconds.
    if len(times) == 1 and len(entries) == 1 and link_time is not None:
        deb_time, zip_time = times.pop(), entries.pop()
        check(abs(zip_time - deb_time) < 2,
              f"times: the zip's entries ({zip_time}) are not of the package's time ({deb_time})")
        check(link_time == deb_time,
              f"times: the executable's link time ({link_time}) is not the package's ({deb_time})")


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    folder, licence_path = argv[1], argv[2]
    found = {pattern: glob.glob(os.path.join(folder, pattern))
             for pattern in ("ffxdemo_*.deb", "ffxdemo-*-windows-x86_64.zip", "ffxdemo-*.html")}
    if any(len(paths) != 1 for paths in found.values()):
        print(f"release_check: {folder} must hold one .deb, one zip and one page", file=sys.stderr)
        return 2
    deb, zip_path, page = (paths[0] for paths in found.values())
    version = re.match(r"ffxdemo-(.+)\.html$", os.path.basename(page)).group(1)
    with open(licence_path, encoding="utf-8") as f:
        licence = f.read()
    with tempfile.TemporaryDirectory() as tree:
        members = deb_members(deb, tree)
        programs = check_hardening(deb, tree)
        check_licence(tree, zip_path, page, licence)
    link_time = check_windows(zip_path, version)
    check_times(members, zip_path, link_time)
    for failure in failures:
        print(f"release_check: {failure}")
    if failures:
        return 1
    print(f"hardening: {programs} programs pass hardening-check, lintian gives no hardening tag")
    print("licence: zlib in the copyright file, the software-centre entry, the zip and the page")
    print("windows: dynamic base, NX, high-entropy addresses, stack protector, version record, "
          f"icon at {', '.join(map(str, ICON_SIZES))}")
    print(f"times: every file of {link_time}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
