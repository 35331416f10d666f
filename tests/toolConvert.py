"""The hostkit tool's convert and check --format=json as a user runs them.

usage: python3 toolConvert.py CASE DIRECTORY TOOL...
TOOL is the command that runs the tool (under wine in the cross build). Files are made
in DIRECTORY and named relative to it, so that the Windows build reads the same paths.
"""
import errno
import json
import os
import re
import subprocess
import sys

from toolScriptSupport import check, failures, read, write

# Real texts, each in the code page that holds it.
SAMPLES = {
    1252: "Résumé : « Les œuvres complètes » — naïve, déjà vu, façade, 20 € (£, ¥).\n",
    932: "日本語のテキストです。カタカナ、ひらがな、漢字。東京は晴れ、気温は二十度。\n",
    936: "中文文本。这是一个简单的句子，包含标点符号。北京欢迎你！\n",
    949: "한국어 텍스트입니다. 서울은 맑습니다. 안녕하세요! 감사합니다.\n",
    65001: "Ελληνικά, Русский,日本語, 中文, 한국어, Résumé €.\n",
}
PYTHON_CODEC = {1252: "cp1252", 932: "cp932", 936: "gbk", 949: "cp949", 65001: "utf-8"}
NAMES = {1252: "windows-1252", 932: "Shift_JIS", 936: "GBK", 949: "EUC-KR", 65001: "UTF-8"}
PIECE = 64 * 1024

# The errors with which the system refuses to make a process for a moment (no process slot
# or memory to spare under load): that process never started.
TRANSIENT_START_ERRORS = (errno.EAGAIN, errno.ENOMEM)


def run(tool, *arguments, stdin=None):
    # Only a start that did not happen is tried again, twice at most: one the system refused
    # for a moment, and under wine one that ended with the tool's own status (0 or 1) and
    # nothing at all on standard output or error. The tool always says something there (a
    # summary, a usage text, an error); wine under load now and then starts a program
    # without the standard handles it was given, and that program's words are lost. Any
    # other ending is taken as it came: a crash must fail the case, and it may end with
    # nothing on standard error (a signal; under wine an abort is status 3, an exception a
    # status of its own).
    command = list(tool) + list(arguments)
    under_wine = command[-1 - len(arguments)].lower().endswith(".exe")
    for attempt in range(3):
        try:
            result = subprocess.run(command, input=stdin, capture_output=True)
        except OSError as error:
            if error.errno not in TRANSIENT_START_ERRORS or attempt == 2:
                raise
            continue
        lost_streams = result.returncode in (0, 1) and not result.stdout and not result.stderr
        if not (under_wine and lost_streams) or attempt == 2:
            break
    return result.returncode, result.stdout, result.stderr.decode("utf-8", "replace").replace("\r\n", "\n")


def substituted(stderr):
    found = re.search(r"convert: (\d+) characters? substituted", stderr)
    return int(found.group(1)) if found else None


def convert(tool, source, target, infile, outfile, *options):
    return run(tool, "convert", "--from", str(source), "--to", str(target), *options, infile, outfile)


def round_trip(tool):
    """Every pair of code pages: a conversion that reports no substitution comes back
    exactly; one that does fails under --strict."""
    for source, text in SAMPLES.items():
        write("sample.txt", text.encode("utf-8"))
        status, _, stderr = convert(tool, "UTF-8", NAMES[source], "sample.txt", f"{source}.txt", "--strict")
        check(status == 0 and substituted(stderr) == 0, f"UTF-8 to {source}: {status} {stderr}")
        check(read(f"{source}.txt") == text.encode(PYTHON_CODEC[source]), f"UTF-8 to {source}: other bytes")
        for target in SAMPLES:
            status, _, stderr = convert(tool, source, target, f"{source}.txt", "there.txt")
            count = substituted(stderr)
            check(status == 0 and count is not None, f"{source} to {target}: {status} {stderr}")
            if count == 0:
                status, _, stderr = convert(tool, target, source, "there.txt", "back.txt", "--strict")
                check(status == 0 and read("back.txt") == read(f"{source}.txt"),
                      f"{source} to {target} and back: {status} {stderr}")
            else:
                status, _, stderr = convert(tool, source, target, f"{source}.txt", "there.txt", "--strict")
                check(status == 1 and substituted(stderr) == count, f"{source} to {target} --strict: {status} {stderr}")
            if target == 65001 or target == source:
                check(count == 0, f"{source} to {target} lost {count} characters")


def pieces(tool):
    """Files of several pieces, dense with characters of two to four bytes, so that the
    pieces end inside characters wherever they fall."""
    cases = [
        (932, "東京 abc ひらがな、カタカナ。x"),
        (949, "서울 ab 안녕하세요, 감사합니다."),
        (936, "北京 a 欢迎你，中文文本。"),
        (1252, "é€Œ—ç x"),
    ]
    for codePage, unit in cases:
        text = unit * (6 * PIECE // len(unit.encode("utf-8")) + 7)
        encoded = text.encode(PYTHON_CODEC[codePage])
        check(len(encoded) > 3 * PIECE, f"{codePage}: the file is too small")
        write("big.txt", encoded)
        status, _, stderr = convert(tool, codePage, 65001, "big.txt", "big-utf8.txt", "--strict")
        check(status == 0 and read("big-utf8.txt") == text.encode("utf-8"), f"{codePage} to UTF-8 in pieces: {stderr}")
        status, _, stderr = convert(tool, 65001, codePage, "big-utf8.txt", "big-back.txt", "--strict")
        check(status == 0 and read("big-back.txt") == encoded, f"UTF-8 to {codePage} in pieces: {stderr}")
    # Four-byte UTF-8 across the boundaries: U+1F600 is one substitute each (the library
    # writes it to 1252 as "?"), and nothing else is lost.
    text = ("a😀" * (PIECE // 5 * 3)).encode("utf-8")
    write("emoji.txt", text)
    status, out, stderr = run(tool, "convert", "--from", "utf-8", "--to", "1252", "emoji.txt")
    # (Windows writes "??" for the pair, POSIX "?".)
    check(status == 0 and out.startswith(b"a?") and set(out) == set(b"a?"), f"UTF-8 with U+1F600 to 1252: {stderr}")
    check(substituted(stderr) == PIECE // 5 * 3, f"U+1F600 substitutes: {stderr}")


def strict(tool):
    write("latin.txt", "Résumé".encode("cp1252"))
    status, _, stderr = convert(tool, "CP1252", "cp932", "latin.txt", "ja.txt", "--strict")
    check(status == 1 and substituted(stderr) == 2, f"--strict: {status} {stderr}")
    check(os.path.exists("ja.txt"), "--strict writes the output all the same")
    status, _, stderr = convert(tool, "CP1252", "cp932", "latin.txt", "ja.txt")
    check(status == 0 and substituted(stderr) == 2, f"without --strict: {status} {stderr}")
    # An invalid byte in UTF-8, and a Shift_JIS lead byte cut off at the end of the file.
    write("bad.txt", b"ok\xff")
    status, _, stderr = convert(tool, "utf-8", "utf-8", "bad.txt", "-", "--strict")
    check(status == 1 and substituted(stderr) == 1, f"invalid UTF-8: {status} {stderr}")
    # Pairs no double-byte code page defines: Windows converters put U+30FB (932) or "?"
    # there, not U+FFFD, yet the pairs count as substituted on every platform.
    write("pairs.txt", b"\x81\x7f\x85\x40")
    for codePage, count in ((932, 2), (936, 1), (949, 2)):
        status, _, stderr = convert(tool, codePage, 65001, "pairs.txt", "pairs-utf8.txt", "--strict")
        check(status == 1 and substituted(stderr) == count, f"invalid pairs in {codePage}: {status} {stderr}")
    write("cut.txt", "東京".encode("cp932") + b"\x93")
    status, out, stderr = run(tool, "convert", "--from=932", "--to=65001", "--strict", "cut.txt")
    check(status == 1 and out.startswith("東京".encode("utf-8")), f"a cut lead byte: {status} {stderr}")


def streams(tool):
    """Standard input to standard output, bytes unchanged (no CR LF, no Ctrl-Z end), and
    NUL bytes that pass through."""
    data = "R\xe9sum\xe9\r\n\x1a\n\x00caf\xe9\x00".encode("cp1252")
    status, out, stderr = run(tool, "convert", "--from", "1252", "--to", "utf-8", stdin=data)
    check(status == 0 and out == "Résumé\r\n\x1a\n\x00café\x00".encode("utf-8"), f"standard streams: {out!r} {stderr}")
    status, out, stderr = run(tool, "convert", "--from", "1252", "--to", "utf-8", "-", "-", stdin=b"")
    check(status == 0 and out == b"" and substituted(stderr) == 0, f"empty input: {out!r} {stderr}")


def usage(tool):
    write("same.txt", b"keep me")
    cases = [
        (["convert", "--to", "1252", "same.txt"], 2, "--from CP is missing"),
        (["convert", "--from", "1252", "same.txt"], 2, "--to CP is missing"),
        (["convert", "--from", "nonsense", "--to", "1252"], 2, "\"nonsense\" is no code page"),
        (["convert", "--from", "1252", "--to", "12345"], 2, "\"12345\" is no code page"),
        (["convert", "--from", "1252", "--to", "1252", "a", "b", "c"], 2, "more than IN and OUT"),
        (["convert", "--from", "1252", "--to", "1252", "missing.txt", "out.txt"], 1, "\"missing.txt\" cannot be read"),
        (["convert", "--from", "1252", "--to", "932", "same.txt", "same.txt"], 1, "are the same file"),
        (["convert", "--strict=yes", "--from", "1252", "--to", "932"], 2, "--strict takes no value"),
    ]
    for arguments, expected, message in cases:
        status, _, stderr = run(tool, *arguments, stdin=b"")
        check(status == expected and message in stderr, f"{arguments}: {status} {stderr}")
    check(read("same.txt") == b"keep me", "the same file as input and output was written")


def code_pages(tool):
    """Every single-byte code page the platform knows is a source and a target, EBCDIC
    too; stateful ones are refused, saying so."""
    write("ascii.txt", b"ABC xyz")
    status, out, stderr = run(tool, "convert", "--from", "utf-8", "--to", "500", "--strict", "ascii.txt")
    check(status == 0 and out == bytes([0xC1, 0xC2, 0xC3, 0x40, 0xA7, 0xA8, 0xA9]), f"UTF-8 to 500: {out!r} {stderr}")
    write("ebcdic.txt", out)
    status, out, stderr = run(tool, "convert", "--from", "500", "--to", "1252", "--strict", "ebcdic.txt")
    check(status == 0 and out == b"ABC xyz", f"500 to 1252: {out!r} {stderr}")
    for stateful in ("65000", "50220", "52936"):
        status, _, stderr = run(tool, "convert", "--from", stateful, "--to", "1252", "ascii.txt")
        check(status == 2 and f"code page {stateful} is stateful" in stderr and "usage: hostkit convert" in stderr,
              f"--from {stateful}: {status} {stderr}")


def check_json(tool):
    """check --format=json: one document that parses, with every field, for clean,
    faulty, unreadable and source files."""
    write("broken.mo", b"\x95\x04\x12\xde" + b"\x00" * 4 + b"\x7f\xff\xff\xff" + b"\x00" * 20)
    write("en.po", b'msgid ""\nmsgstr ""\n')
    catalogs = os.environ["HOSTKIT_TOOL_CATALOGS"]
    files = [os.path.join(catalogs, name) for name in ("en.mo", "ja.mo", "utf8/en.mo")]
    files = [os.path.relpath(name) for name in files] + ["broken.mo", "en.po", "missing.mo"]
    status, out, stderr = run(tool, "check", "--format=json", *files)
    check(status == 1, f"check --format=json: status {status}")
    try:
        document = json.loads(out.decode("utf-8"))
    except (ValueError, UnicodeDecodeError) as error:
        failures.append(f"the JSON does not parse: {error}\n{out!r}")
        return
    reports = {os.path.basename(os.path.dirname(entry["file"])) + "/" + os.path.basename(entry["file"]): entry
               for entry in document["files"]}
    check(document["clean"] is False, "clean")
    check(len(document["files"]) == len(files), "a report per file")
    for entry in document["files"]:
        for field in ("file", "readError", "byteOrder", "revision", "strings", "hashSize", "problems"):
            check(field in entry, f"{entry['file']}: no {field}")
        for problem in entry["problems"]:
            check(set(problem) == {"kind", "offset", "where", "message"} and isinstance(problem["offset"], int),
                  f"problem fields: {problem}")
    clean = reports["toolCatalogs/en.mo"]
    check(clean["byteOrder"] == "little-endian" and clean["strings"] == 8 and clean["problems"] == []
          and clean["readError"] is None, f"en.mo: {clean}")
    ja = reports["toolCatalogs/ja.mo"]
    check([p["kind"] for p in ja["problems"]] == ["charset"] and "code page 932" in ja["problems"][0]["message"],
          f"ja.mo: {ja}")
    utf8 = reports["utf8/en.mo"]
    check(sorted(p["kind"] for p in utf8["problems"]) == ["charset", "utf8-key"], f"utf8/en.mo: {utf8}")
    check(any("\\xC3\\xA9" in p["message"] for p in utf8["problems"]), f"utf8/en.mo quotes the msgid: {utf8}")
    broken = reports["/broken.mo"]
    check(broken["byteOrder"] == "big-endian" and broken["strings"] == 0x7fffffff and broken["problems"],
          f"broken.mo: {broken}")
    source = reports["/en.po"]
    check(source["byteOrder"] is None and source["problems"][0]["kind"] == "source-file"
          and "msgfmt" in source["problems"][0]["message"], f"en.po: {source}")
    missing = reports["/missing.mo"]
    check(missing["readError"] == "no such file" and missing["problems"] == [], f"missing.mo: {missing}")
    status, out, _ = run(tool, "check", "--format=json", files[0])
    check(status == 0 and json.loads(out.decode("utf-8"))["clean"] is True, "a clean file")
    status, _, stderr = run(tool, "check", "--format=xml", files[0])
    check(status == 2 and "is neither text nor json" in stderr, f"--format=xml: {status} {stderr}")


def runner(_tool):
    """run() itself, with Python standing in for the tool (so not under wine): a process
    that started is run once, however it ended; a start the system refused for a moment
    is made again."""
    starts = "starts.txt"
    count_start = f"open({starts!r}, 'a').write('x'); "
    ended = [
        ("import os, signal; os.kill(os.getpid(), signal.SIGSEGV)", "a crash"),
        ("import os; os.abort()", "an abort"),
        ("import sys; sys.exit(3)", "an abort's status under wine, with no output"),
        ("import sys; sys.exit(1)", "a failure with no output"),
        ("import sys; sys.stdout.write('out'); sys.exit(1)", "a failure with output"),
        ("import sys; sys.stderr.write('why'); sys.exit(1)", "a failure that says why"),
    ]
    for code, what in ended:
        if os.path.exists(starts):
            os.remove(starts)
        status, _, _ = run([sys.executable, "-c", count_start + code])
        check(status != 0 and read(starts) == b"x", f"{what}: status {status}, started {len(read(starts))} times")

    real_run = subprocess.run
    attempts = []

    def refused_once(*arguments, **options):
        attempts.append(arguments)
        if len(attempts) == 1:
            raise BlockingIOError(errno.EAGAIN, "Resource temporarily unavailable")
        return real_run(*arguments, **options)

    subprocess.run = refused_once
    try:
        status, out, _ = run([sys.executable, "-c", "print('ran')"])
    finally:
        subprocess.run = real_run
    check(status == 0 and out.strip() == b"ran" and len(attempts) == 2,
          f"a start refused once: status {status}, {len(attempts)} attempts")
    try:
        run([os.path.join(os.getcwd(), "no-such-tool")])
        failures.append("a tool that does not exist: no error")
    except FileNotFoundError:
        pass


CASES = {"round_trip": round_trip, "pieces": pieces, "strict": strict, "streams": streams, "usage": usage,
         "code_pages": code_pages, "check_json": check_json, "runner": runner}

if __name__ == "__main__":
    case, directory, tool = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(directory, exist_ok=True)
    os.chdir(directory)
    CASES[case](tool)
    for failure in failures:
        print("FAILED:", failure)
    sys.exit(1 if failures else 0)
