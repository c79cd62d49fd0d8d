#!/usr/bin/python3
"""Checks the installed screen saver as the X framework finds it, in a tree installed from a
build (cmake --install into a folder of the test's):

  saver_install_check.py BUILD_DIR WORK_DIR

  program   libexec/xscreensaver/ffxdemo runs the installed demo: its --version is the
            installed bin/ffxdemo's
  settings  share/xscreensaver/config/ffxdemo.xml is the framework's settings file of a
            saver named after that program, and every choice it offers (each option of a
            menu with each state of each switch) is a command line the installed saver
            accepts, so that none of them can end it before it starts

Exit code 0 when all pass, 1 when one does not (each failure says what is wrong), 2 for a
wrong command line.
"""

import itertools
import os
import shlex
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree


def run(command):
    return subprocess.run(command, capture_output=True, text=True, timeout=30)


def choices(root):
    """Every set of arguments the settings can give: one option of each menu, one state of each
    switch."""
    groups = []
    for menu in root.iter("select"):
        groups.append([option.get("arg-set", "") for option in menu.iter("option")])
    for switch in root.iter("boolean"):
        groups.append([switch.get("arg-set", ""), switch.get("arg-unset", "")])
    for picked in itertools.product(*groups):
        yield [word for part in picked for word in shlex.split(part)]


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[3], file=sys.stderr)
        return 2
    build, work = sys.argv[1], sys.argv[2]
    prefix = os.path.join(work, "prefix")
    shutil.rmtree(work, ignore_errors=True)
    installed = run(["cmake", "--install", build, "--prefix", prefix])
    if installed.returncode != 0:
        print(f"cmake --install failed: {installed.stderr}", file=sys.stderr)
        return 1
    failures = []
    saver = os.path.join(prefix, "libexec", "xscreensaver", "ffxdemo")
    demo_version = run([os.path.join(prefix, "bin", "ffxdemo"), "--version"])
    saver_version = run([saver, "--version"])
    if saver_version.returncode != 0 or saver_version.stdout != demo_version.stdout:
        failures.append(f"program: {saver} --version said {saver_version.stdout!r} "
                        f"{saver_version.stderr!r}, the demo {demo_version.stdout!r}")

    settings = os.path.join(prefix, "share", "xscreensaver", "config", "ffxdemo.xml")
    root = ElementTree.parse(settings).getroot()
    if root.tag != "screensaver" or root.get("name") != os.path.basename(saver):
        failures.append(f"settings: the root is <{root.tag} name={root.get('name')!r}>, not "
                        "<screensaver name='ffxdemo'>")
    tried = 0
    for arguments in choices(root):
        tried += 1
        accepted = run([saver, "--root", *arguments, "--version"])
        if accepted.returncode != 0:
            why = (accepted.stderr.splitlines() or [""])[0]
            failures.append(f"settings: the choice {arguments} is refused: {why}")
    if tried < 2:
        failures.append("settings: no choices offered")

    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        print(f"the installed saver runs the demo; its settings' {tried} choices are accepted")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
