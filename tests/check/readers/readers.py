"""Every report and trace of kestrix-check, on hand-ins with hostile names, read back by the
reader its consumer uses: Python's json and csv, xmllint against a JUnit schema, and prove for
TAP. Arguments: the checker, the examples folder, the JUnit schema."""

import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

checker, examples, schema = map(os.path.abspath, sys.argv[1:4])
failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)


def run(*arguments, cwd):
    return subprocess.run([checker, *arguments], cwd=cwd, capture_output=True, check=False)


# Names learners chose: a line break that would forge a row, an escape sequence that would erase
# one, formula starts, a leading '-', XML's forbidden characters, wide and decomposed letters.
good = ["alice.KXP", "a\nADD.KXP          3 + 4  passed.KXP", "=HYPERLINK(\"x\").KXP",
        "+1.KXP", "-2.KXP", "@me.KXP", "x\x1f&<b>\ufffe.KXP", "\u65e5\u672c.KXP",
        "Mu\u0308ller.KXP"]
broken = ["\x1b[1A\x1b[2Kerased.KXP"]  # not a program file: an error row
gone = ["gone\r.kxp"]  # a link to nothing: an error row
names = sorted(good + broken + gone)

work = tempfile.mkdtemp()
try:
    for name in good:
        shutil.copy(os.path.join(examples, "ADD.KXP"), os.path.join(work, name))
    for name in broken:
        with open(os.path.join(work, name), "wb") as f:
            f.write(b"not a program")
    for name in gone:
        os.symlink("nowhere", os.path.join(work, name))
    task = os.path.join(examples, "ADD.toml")
    cases = 3

    def report(kind):
        result = run("test", task, "--report", kind, "--", *names, cwd=work)
        expect(result.returncode == 1, f"{kind}: exit {result.returncode}, {result.stderr!r}")
        return result.stdout

    # Text: one line per case or error, each starting with its program's escaped name.
    text = report("text").decode("utf-8")
    expect("\x1b" not in text and "\r" not in text, "text: a raw control character")
    lines = text.split("\n")
    table = lines[2:2 + len(good) * cases + len(broken) + len(gone)]
    escaped = [n.replace("\n", "\\x0a").replace("\r", "\\x0d").replace("\x1b", "\\x1b")
               .replace("\x1f", "\\x1f") for n in names]
    for line in table:
        expect(any(line.startswith(e + "  ") for e in escaped), f"text: a forged row {line!r}")
    expect(lines[-2] == f"{len(good) * cases} passed, 0 failed, 2 errors",
           f"text: summary {lines[-2]!r}")

    # JSON: strict UTF-8, the names as they are.
    data = json.loads(report("json").decode("utf-8"))
    expect([p["program"] for p in data["programs"]] == names, "json: the names")
    expect((data["passed"], data["failed"], data["errors"]) == (len(good) * cases, 0, 2),
           "json: the counts")

    # CSV and the gradebook: a spreadsheet takes no field for a formula, the names otherwise kept.
    def rows(kind):
        return list(csv.reader(io.StringIO(report(kind).decode("utf-8"), newline="")))

    def kept(name):
        return "'" + name if name[0] in "=+-@\t\r" else name

    table = rows("csv")
    expect(table[0] == ["program", "case", "result", "score", "points", "hidden", "reason"],
           "csv: the heading")
    expect(sorted({r[0] for r in table[1:]}) == sorted(kept(n) for n in names), "csv: the names")
    expect(len(table) == 1 + len(good) * cases + 2, f"csv: {len(table)} rows")
    expect(all(len(r) == 7 for r in table), "csv: a row of another width")
    book = rows("gradebook")
    expect(book[0] == ["file", "score", "max", "passed", "failed", "errors"], "gradebook: heading")
    expect([r[0] for r in book[1:]] == [kept(n) for n in names], "gradebook: the names")
    for r in book[1:]:
        expect(r[1:] == (["3", "3", "3", "0", "0"] if r[0] in map(kept, good)
                         else ["0", "3", "0", "0", "1"]), f"gradebook: {r}")

    # Gradescope's results.json.
    scope = json.loads(report("gradescope").decode("utf-8"))
    expect(scope["score"] == len(good) * cases and scope["max_score"] == len(names) * cases,
           "gradescope: the score")
    for test in scope["tests"]:
        expect(set(test) == {"name", "score", "max_score", "status", "output", "visibility"}
               and test["status"] in ("passed", "failed")
               and test["visibility"] in ("visible", "hidden"), f"gradescope: {test}")
    expect(sum(t["score"] for t in scope["tests"]) == scope["score"], "gradescope: the sum")

    # JUnit: the schema, and the counts as a CI service reads them.
    junit = os.path.join(work, "report.xml")
    with open(junit, "wb") as f:
        f.write(report("junit"))
    lint = subprocess.run(["xmllint", "--noout", "--schema", schema, junit], capture_output=True)
    expect(lint.returncode == 0, f"junit: xmllint {lint.stderr!r}")
    root = ElementTree.parse(junit).getroot()
    expect((root.get("tests"), root.get("failures"), root.get("errors")) ==
           (str(len(good) * cases + 2), "0", "2"), "junit: the counts")
    expect(len(root.findall("./testsuite/testcase/error")) == 2, "junit: the error rows")

    # TAP, as prove reads it: every test seen, no parse errors.
    tap = os.path.join(work, "report.tap")
    with open(tap, "wb") as f:
        f.write(report("tap"))
    proved = subprocess.run(["prove", "--exec", "cat", tap], capture_output=True, text=True)
    expect(f"Tests={len(good) * cases + 2}" in proved.stdout and "Parse errors" not in
           proved.stdout and "Failed 2/" in proved.stdout, f"tap: prove said {proved.stdout}")

    # A trace whose cells start like formulas and hold an escape sequence.
    program = os.path.join(work, "hostile.trace")
    with open(program, "wb") as f:
        f.write(b"Kestrix : CPU : MS Contents\r\n1\r\n00000110\r\n00000111\r\n11110000\r\n"
                b"\r\n\r\n\r\n-x\x1b[2K\r\n=1+1")
    traced = run("trace", program, "--format", "csv", cwd=work)
    fields = [f for r in csv.reader(io.StringIO(traced.stdout.decode("utf-8"), newline=""))
              for f in r]
    expect("'=1+1" in fields and "'-x\x1b[2K" in fields, "trace csv: the formula starts")
    expect(not any(f[:1] in ("=", "+", "@") or f.startswith("-x") for f in fields),
           "trace csv: a formula")
    traced = run("trace", program, cwd=work).stdout.decode("utf-8")
    expect("\x1b" not in traced and "-x\\x1b[2K" in traced, "trace text: the escape sequence")
    json.loads(run("trace", program, "--format", "json", cwd=work).stdout.decode("utf-8"))
    page = os.path.join(work, "trace.html")
    with open(page, "wb") as f:
        f.write(run("trace", program, "--format", "html", cwd=work).stdout)
    lint = subprocess.run(["xmllint", "--html", "--noout", page], capture_output=True)
    expect(lint.returncode == 0 and not lint.stderr, f"trace html: xmllint {lint.stderr!r}")

    # The practice of hand-ins with those names and of that program, its predictions wrong: its
    # JSON reads back, its text holds no raw control character.
    answers = os.path.join(work, "answers.csv")
    with open(answers, "w") as f:
        f.write("step,accu1,pc,cell,cell_text\n1,0,1,,\n2,0,2,,\n")
    for name in good:
        marked = run("practice", "--json", "--answers", answers, "--", name, cwd=work)
        expect(marked.returncode == 1, f"practice {name!r}: exit {marked.returncode}")
        expect(json.loads(marked.stdout.decode("utf-8"))["score"]["steps"] == 2,
               f"practice {name!r}: the JSON")
    marked = run("practice", program, "--answers", answers, cwd=work).stdout.decode("utf-8")
    expect("\x1b" not in marked and "-x\\x1b[2K" in marked, "practice text: the escape sequence")
finally:
    shutil.rmtree(work)

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
