#!/usr/bin/env python3
"""The examples of the documents, run as written: the manual's quick start
makes its drive tree in a scratch HOME (its shell lines in order, its
definition file under the name it gives), then every example of the man
pages (.EX blocks) runs in a fresh copy of that tree, in the quick start's
drive directory. A command that would start the menu (vemro without a long
option) runs with --list put first, which reads what a start reads, drives
and options included, without a terminal. A man-page example that is a
definition file is converted as the manual says and must pass --check.
What the manual says of a mapped drive whose directory is missing holds:
a start ends with status 1 and the message it quotes, a host option with 2.
Every example must end with status 0. EDITOR is `true`, so sjisedit opens
and leaves the file as it was.
Usage: examples_test.py VEMRO_BINARY SOURCE_DIR"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

failures = []


def quick_start(manual_text):
    """The quick start as one shell script."""
    section = manual_text.split("\n## 2 Quick start\n", 1)[1].split("\n## 3 ", 1)[0]
    script, fenced, name = [], None, None
    for line in section.splitlines():
        if fenced is not None:
            if line == "```":
                script += [f"cat > {name} <<'VEMRO_EXAMPLE'", *fenced, "VEMRO_EXAMPLE"]
                fenced = None
            else:
                fenced.append(line)
        elif line.startswith("```vemro-dat"):
            fenced = []
        elif line.startswith("    "):
            script.append(line[4:].replace("/path/to/build/vemro", "vemro"))
        else:
            named = re.search(r"here as `([^`]+)`", line)
            name = named.group(1) if named else name
    return script


def man_examples(page):
    """The .EX blocks of a man page, as plain text."""
    blocks, block = [], None
    with open(page, encoding="utf-8") as text:
        for line in text.read().splitlines():
            if line == ".EX":
                block = []
            elif line == ".EE" and block is not None:
                blocks.append(block)
                block = None
            elif block is not None:
                for escape, plain in ((r"\-", "-"), (r"\(aq", "'"), (r"\(dq", '"'), (r"\e", "\\")):
                    line = line.replace(escape, plain)
                block.append(line)
    return blocks


def without_terminal(line):
    """A line that starts the menu reads what the start reads through --list."""
    if re.search(r"(^|\s)vemro(\s|$)", line) and " --" not in line:
        return re.sub(r"(^|\s)vemro(?=\s|$)", r"\1vemro --list", line, count=1)
    return line


def run(what, script, cwd, env):
    result = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", "\n".join(without_terminal(l) for l in script)], cwd=cwd,
                            env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        failures.append(f"{what}: status {result.returncode}\n--- script:\n" + "\n".join(script) +
                        f"\n--- output:\n{result.stdout}{result.stderr}")
    return result.returncode == 0


def main():
    binary, source = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    with tempfile.TemporaryDirectory(prefix="vemro-examples.") as work:
        bin_dir, home = os.path.join(work, "bin"), os.path.join(work, "home")
        os.makedirs(bin_dir)
        os.makedirs(home)
        os.symlink(binary, os.path.join(bin_dir, "vemro"))
        os.symlink(os.path.join(source, "tools", "sjisedit"), os.path.join(bin_dir, "sjisedit"))
        env = {k: v for k, v in os.environ.items() if not k.startswith("VEMRO_") and k not in ("VISUAL", "XDG_CONFIG_HOME")}
        env.update(HOME=home, PATH=bin_dir + ":" + env.get("PATH", "/usr/bin:/bin"), EDITOR="true", TMPDIR=work)

        with open(os.path.join(source, "docs", "manual.md"), encoding="utf-8") as manual:
            manual_text = manual.read()
        script = quick_start(manual_text)
        if len(script) < 8 or not run("the manual's quick start", script + [f"pwd > {work}/drive"], home, env):
            failures.append("the manual's quick start did not make its tree")
            return
        with open(os.path.join(work, "drive"), encoding="utf-8") as drive:
            drive = os.path.relpath(drive.read().strip(), home)

        pages = sorted(glob.glob(os.path.join(source, "man", "*.[1-8]")))
        count = 0
        for page in pages:
            for number, block in enumerate(man_examples(page), 1):
                count += 1
                what = f"{os.path.basename(page)}, example {number}"
                tree = os.path.join(work, f"tree{count}")
                shutil.copytree(home, tree, symlinks=True)
                env["HOME"] = tree
                if block[0].startswith(("^DEF_START", "*")):
                    with open(os.path.join(tree, drive, "example.txt"), "w", encoding="utf-8") as example:
                        example.write("\n".join(block) + "\n")
                    block = ["iconv -f UTF-8 -t CP932 example.txt | sed 's/$/\\r/' > VEMRO.DAT",
                             "vemro --check VEMRO.DAT"]
                run(what, block, os.path.join(tree, drive), env)
        if count < 4:
            failures.append(f"only {count} examples found in {pages}")
        missing_directory(manual_text, os.path.join(home, drive), env)


def missing_directory(manual_text, drive, env):
    quoted = re.search(r'`(vemro: [^`]*"/dir2" does not exist)`', manual_text)
    if not quoted:
        failures.append("the manual quotes no message for a mapped drive whose directory is missing")
        return
    missing = os.path.join(os.path.dirname(drive), "missing")
    env = dict(env, VEMRO_DRIVES=f"A={drive},B={missing}")
    for args, status in ((["/T=10"], 1), (["--list"], 2)):
        result = subprocess.run(["vemro", *args], cwd=drive, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                                text=True, timeout=60)
        expected = quoted.group(1).replace("/dir2", missing)
        if result.returncode != status or result.stderr.strip() != expected:
            failures.append(f"vemro {' '.join(args)} with drive B: missing: status {result.returncode}, said "
                            f"{result.stderr.strip()!r}; the manual says {expected!r} (status {status})")


if __name__ == "__main__":
    main()
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(failures)} failure(s)" if failures else "all passed")
    sys.exit(1 if failures else 0)
