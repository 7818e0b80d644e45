"""Worksheets read as their consumers read them: the HTML printed to PDF by Debian's Chromium on
Letter and A4 paper, its pages counted by pdfinfo, read by pdftotext and drawn by pdftoppm (a
sheet per page, the keys after all sheets, no page left blank), and the Moodle XML checked by
xmllint against a schema of Moodle's question format, with a box per blank of each sheet.
Arguments: the checker, the Moodle schema, chromium."""

import atexit
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

checker, schema, chromium = sys.argv[1:4]
failures = []

missing = [tool for tool in (chromium, "pdfinfo", "pdftotext", "pdftoppm", "xmllint")
           if shutil.which(tool) is None]
if missing:
    sys.exit(f"missing {', '.join(missing)}: install the test packages of scripts/setup.sh")


def expect(condition, what):
    if not condition:
        failures.append(what)


def run(*command, cwd=None):
    result = subprocess.run(command, cwd=cwd, capture_output=True, check=False)
    if result.returncode != 0:
        sys.exit(f"{command[0]} failed ({result.returncode}): {result.stderr.decode(errors='replace')}")
    return result.stdout


def write_program(path, cells):
    with open(path, "wb") as out:
        out.write(b"Kestrix : CPU : MS Contents\r\n1")
        for cell in cells:
            out.write(b"\r\n" + cell.encode())


def dark_pixels(pgm):
    """The pixels darker than mid-grey of a binary PGM (P5) image."""
    fields = pgm.split(maxsplit=4)
    assert fields[0] == b"P5", fields[0]
    width, height = int(fields[1]), int(fields[2])
    pixels = fields[4][:width * height]
    return sum(1 for value in pixels if value < 128)


work = tempfile.mkdtemp()
atexit.register(shutil.rmtree, work)
# The countdown from 7: 29 instructions, close to the most a sheet holds.
program = os.path.join(work, "LONG.KXP")
write_program(program, ["00000101", "00110110", "00100101", "10110000",
                        "11110000", "00000111", "00000001", "00000000"])
sheets = 3

html = os.path.join(work, "sheets.html")
run(checker, "worksheet", program, "--variants", str(sheets), "--seed", "5", "--output", html)
with open(html, encoding="utf-8") as page:
    text = page.read()

# The paper as the print dialog chooses it.
for paper in ("letter", "A4"):
    styled = os.path.join(work, f"sheets-{paper}.html")
    with open(styled, "w", encoding="utf-8") as page:
        page.write(text.replace("</head>", f"<style>@page {{ size: {paper}; }}</style>\n</head>"))
    pdf = os.path.join(work, f"sheets-{paper}.pdf")
    run(chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-pdf-header-footer",
        f"--print-to-pdf={pdf}", "file://" + styled)
    info = run("pdfinfo", pdf).decode()
    pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    expect(pages == 2 * sheets, f"{paper}: {pages} pages, not a sheet and a key for each of {sheets}")
    expect(re.search(rf"^Page size:.* pts \({paper}\)$", info, re.M), f"{paper}: {info}")
    for number in range(1, pages + 1):
        words = run("pdftotext", "-f", str(number), "-l", str(number), "-layout", pdf, "-").decode()
        sheet = (number - 1) % sheets + 1
        heading = f"LONG.KXP: sheet {sheet} of {sheets}"
        expect(heading in words, f"{paper} page {number}: no \"{heading}\"")
        if number <= sheets:
            # The sheet whole on its page: its program, the starting row and the last step.
            for piece in ("Name:", "Program", "Trace table", "Start", "LOAD 0101"):
                expect(piece in words, f"{paper} page {number}: no {piece!r} on the sheet")
            expect(re.search(r"^\s*29\s", words, re.M), f"{paper} page {number}: no step 29")
            expect("Answer key" not in words, f"{paper} page {number}: a key among the sheets")
        else:
            for piece in ("Answer key", "Start", "STOP ended the run after 29 instructions"):
                expect(piece in words, f"{paper} page {number}: no {piece!r} in the key")
        image = run("pdftoppm", "-f", str(number), "-l", str(number), "-r", "30", "-gray", pdf)
        expect(dark_pixels(image) > 500, f"{paper} page {number}: blank")

# Moodle XML: of Moodle's question format, one Cloze question per sheet.
moodle = os.path.join(work, "sheets.xml")
run(checker, "worksheet", program, "--variants", str(sheets), "--seed", "5", "--format", "moodle",
    "--output", moodle)
run("xmllint", "--noout", "--schema", schema, moodle)
questions = ElementTree.parse(moodle).getroot().findall("question")
expect(len(questions) == sheets, f"{len(questions)} questions, not {sheets}")
for number, question in enumerate(questions, 1):
    expect(question.get("type") == "cloze", f"question {number}: type {question.get('type')}")
    expect(question.findtext("name/text") == f"LONG.KXP: sheet {number} of {sheets}",
           f"question {number}: name {question.findtext('name/text')!r}")
    body = question.findtext("questiontext/text")
    boxes = re.findall(r"\{1:SHORTANSWER:=([^}]*)\}", body)
    blanks = body.count('class="blank"')
    expect(len(boxes) > 0 and len(boxes) == blanks,
           f"question {number}: {len(boxes)} boxes for {blanks} blanks")
    expect(all(re.fullmatch(r"[01]{8}~=\d+", answer) for answer in boxes),
           f"question {number}: answers {boxes}")
    expect("Answer key" in question.findtext("generalfeedback/text"),
           f"question {number}: no key in its feedback")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
