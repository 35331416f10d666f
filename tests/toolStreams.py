"""The hostkit tool as a process, where the files and streams it is handed are not the
plain ones: an input that is also the output, standard streams the tool was started
without, an output that cannot be written, names outside the system code page, and the
line ends of the tool's reports.

usage: python3 toolStreams.py CASE DIRECTORY TOOL...
TOOL is the command that runs the tool; under wine its last word is the .exe, which is
copied into DIRECTORY and started by a Windows program (cmd, toolStarter.exe), as
Windows users start it. HOSTKIT_TOOL_CATALOGS names the catalogues' directory and, for
wine, HOSTKIT_TOOL_STARTER the starter program.
"""
import os
import shlex
import shutil
import subprocess
import sys

from toolScriptSupport import check, failures, read, write


class Tool:
    """Runs the tool directly, through the platform's shell, or started without some of
    its standard streams."""

    def __init__(self, command):
        self.wine = command[-1].lower().endswith(".exe")
        if self.wine:
            self.emulator = command[:-1]
            shutil.copy(command[-1], "hostkit.exe")
            self.command = self.emulator + ["hostkit.exe"]
        else:
            self.command = list(command)

    def run(self, arguments, env=None):
        result = subprocess.run(self.command + arguments, capture_output=True, env=env)
        return result.returncode, result.stdout, result.stderr.decode("utf-8", "replace")

    def shell(self, line):
        """line in the syntax sh and cmd share; {tool} is the tool."""
        if self.wine:
            command = self.emulator + ["cmd", "/c", line.format(tool="hostkit.exe")]
        else:
            command = ["sh", "-c", line.format(tool=shlex.quote(self.command[0]))]
        result = subprocess.run(command, capture_output=True)
        return result.returncode, result.stdout, result.stderr.decode("utf-8", "replace")

    def without(self, missing, arguments):
        """Starts the tool without the standard streams named by the digits in missing."""
        if self.wine:
            shutil.copy(os.environ["HOSTKIT_TOOL_STARTER"], "toolStarter.exe")
            line = subprocess.list2cmdline(["hostkit.exe"] + arguments)
            command = self.emulator + ["toolStarter.exe", missing, line]
        else:
            closing = " ".join({"0": "<&-", "1": ">&-", "2": "2>&-"}[digit] for digit in missing)
            command = ["sh", "-c", f'exec "$0" "$@" {closing}'] + self.command + arguments
        result = subprocess.run(command, capture_output=True, env=dict(os.environ, TMPDIR=os.getcwd() + "/log"))
        if result.returncode != 0:
            sys.stderr.write(result.stderr.decode("utf-8", "replace"))
        return result.returncode

    def windows_path(self, path):
        return self.unix_or_windows_path("-w", path)

    def unix_or_windows_path(self, option, path):
        result = subprocess.run(self.emulator + ["winepath", option, path], capture_output=True)
        return result.stdout.decode("utf-8").strip()

    def log_path(self):
        """The log file the tool writes when run by without(), as a path here."""
        if not self.wine:
            return os.path.join(os.getcwd(), "log", "errors.txt")
        status, out, _ = self.run(["log", "where the log is"])
        check(status == 0, f"log: {status}")
        return self.unix_or_windows_path("-u", out.decode("utf-8").strip())


RESUME_1252 = "Résumé".encode("cp1252")
RESUME_UTF8 = "Résumé".encode("utf-8")
TO_UTF8 = "{tool} convert --from 1252 --to 65001"


def same_file(tool):
    """An input that is the output, by any name or stream, is refused before the output is
    opened; files that differ are converted."""
    refused = [
        # (what, the command line, the file that must stay as it was)
        ("standard input is the output file", TO_UTF8 + " - b.txt < b.txt", "b.txt"),
        ("the input file is standard output, appended to", TO_UTF8 + " a.txt - >> a.txt", "a.txt"),
        ("standard input is the output file by another name", TO_UTF8 + " - link.txt < a.txt", "a.txt"),
        ("a second link to the input", TO_UTF8 + " a.txt link.txt", "a.txt"),
        ("one file by two names", TO_UTF8 + " a.txt ./a.txt", "a.txt"),
    ]
    if not tool.wine:
        # (cmd does not open one file for both streams: a sharing violation.)
        refused.append(("standard input is standard output", TO_UTF8 + " < a.txt >> a.txt", "a.txt"))
    for what, line, kept in refused:
        for name in ("a.txt", "b.txt"):
            write(name, RESUME_1252)
        if os.path.exists("link.txt"):
            os.remove("link.txt")
        os.link("a.txt", "link.txt")
        status, _, stderr = tool.shell(line)
        check(status == 1 and "are the same file" in stderr, f"{what}: {status} {stderr}")
        check(read(kept) == RESUME_1252, f"{what}: {kept} was written: {read(kept)!r}")
    converted = [
        ("standard streams of other files", TO_UTF8 + " < a.txt > c.txt"),
        ("an output file that exists", TO_UTF8 + " a.txt c.txt"),
        ("standard input to another file", TO_UTF8 + " - c.txt < a.txt"),
    ]
    for what, line in converted:
        write("a.txt", RESUME_1252)
        write("c.txt", b"old contents")
        status, _, stderr = tool.shell(line)
        check(status == 0 and read("c.txt") == RESUME_UTF8, f"{what}: {status} {stderr} {read('c.txt')!r}")


def missing_streams(tool):
    """A standard stream the tool is started without is the null device: no file the tool
    opens takes its place and receives what goes to the stream."""
    os.makedirs("log", exist_ok=True)
    log = tool.log_path()

    def log_ends(report):
        def matches():
            text = read(log)
            check(text.endswith(f"\r\n{report}\r\n-eof-\r\n".encode()), f"the log ends {text[-80:]!r}")
            check(text.count(b"\n") == text.count(b"\r\n"), f"a bare line feed in the log: {text[-80:]!r}")
        return matches

    def holds(name, data):
        return lambda: check(read(name) == data, f"{name} holds {read(name)!r}")

    cases = [
        # (the streams missing, the arguments, what must hold afterwards)
        ("1", ["log", "without output"], log_ends("without output")),
        ("012", ["log", "without any"], log_ends("without any")),
        ("2", ["convert", "--from", "1252", "--to", "65001", "a.txt", "out.txt"], holds("out.txt", RESUME_UTF8)),
        ("0", ["convert", "--from", "1252", "--to", "65001", "-", "out.txt"], holds("out.txt", b"")),
        ("1", ["convert", "--from", "1252", "--to", "65001", "a.txt", "out.txt"], holds("out.txt", RESUME_UTF8)),
    ]
    for missing, arguments, holds_afterwards in cases:
        write("a.txt", RESUME_1252)
        write("out.txt", b"old contents")
        status = tool.without(missing, arguments)
        check(status == 0, f"without {missing}: {arguments}: status {status}")
        holds_afterwards()


def names(tool):
    """Files in a folder whose name the system code page (1252) cannot spell."""
    folder = "Иван"
    os.makedirs(folder, exist_ok=True)
    shutil.copy(os.path.join(os.environ["HOSTKIT_TOOL_CATALOGS"], "en.mo"), os.path.join(folder, "en.mo"))
    write(os.path.join(folder, "keys.txt"), b"Resume\r\n")
    write(os.path.join(folder, "Ёж.txt"), RESUME_1252)
    cases = [
        (["check", f"{folder}/en.mo"], f"{folder}/en.mo: little-endian".encode()),
        (["translate", "--catalog", f"{folder}/en.mo", "Open"], "Open…\n".encode()),
        (["translate", "--catalog", f"{folder}/en", "Open"], "Open…\n".encode()),
        (["translate", "--catalog", f"{folder}/en.mo", "--keys", f"{folder}/keys.txt"], "Résumé\n".encode()),
        (["convert", "--from", "1252", "--to", "65001", f"{folder}/Ёж.txt"], RESUME_UTF8),
    ]
    # Arguments come through exactly, however the command line has to quote them.
    keys = ["two words", "back\\slash", 'quote"inside', "trailing\\", '\\"', "", "\\\\server"]
    cases.append((["translate", "--"] + keys, "".join(key + "\n" for key in keys).encode()))
    for arguments, expected in cases:
        status, out, stderr = tool.run(arguments)
        check(status == 0 and out.replace(b"\r\n", b"\n").startswith(expected), f"{arguments}: {status} {out!r} {stderr}")
    status, _, stderr = tool.run(["convert", "--from", "1252", "--to", "65001", f"{folder}/Ёж.txt", f"{folder}/out.txt"])
    check(status == 0 and read(f"{folder}/out.txt") == RESUME_UTF8, f"convert to {folder}/out.txt: {status} {stderr}")
    status, _, stderr = tool.run(["convert", "--from", "1252", "--to", "65001", f"{folder}/Ёж.txt", f"./{folder}/Ёж.txt"])
    check(status == 1 and "are the same file" in stderr, f"convert onto itself: {status} {stderr}")
    # The log's path, printed exactly: the temporary directory in the folder.
    if tool.wine:
        directory = tool.windows_path(os.path.abspath(folder))
        status, out, stderr = tool.shell(f"set TMP={directory}&& {{tool}} log in-the-folder")
        expected = directory + "\\errors.txt"
    else:
        directory = os.path.abspath(folder)
        status, out, stderr = tool.run(["log", "in-the-folder"], env=dict(os.environ, TMPDIR=directory))
        expected = directory + "/errors.txt"
    check(status == 0 and out.decode("utf-8", "replace").strip() == expected, f"log: {status} {out!r} {stderr}")
    check(b"in-the-folder\r\n" in read(os.path.join(folder, "errors.txt")), "the log in the folder")


def full_output(tool):
    """A standard output that cannot be written (a full disk: /dev/full) fails the command,
    which says why on standard error."""
    shutil.copy(os.path.join(os.environ["HOSTKIT_TOOL_CATALOGS"], "en.mo"), "en.mo")
    for arguments in (["translate", "Open"], ["check", "en.mo"], ["help"], ["help", "check"], ["--version"]):
        with open("/dev/full", "wb") as full:
            result = subprocess.run(tool.command + arguments, stdout=full, stderr=subprocess.PIPE)
        stderr = result.stderr.decode("utf-8", "replace")
        check(result.returncode == 1 and "standard output could not be written" in stderr,
              f"{arguments}: status {result.returncode}, standard error {stderr!r}")


def log_line_ends(tool):
    """hostkit log writes each text as hostkit_log_line does: a CR LF in it is a line end,
    not a CR and a line end of its own, and each text ends in exactly one CR LF."""
    os.makedirs("log", exist_ok=True)
    log = tool.log_path()
    # TMPDIR names the log's folder on POSIX only; wine64 takes a TMPDIR for another folder.
    env = None if tool.wine else dict(os.environ, TMPDIR=os.getcwd() + "/log")
    status, _, stderr = tool.run(["log", "c\r\nd", "e"], env=env)
    check(status == 0, f"log: {status} {stderr}")
    text = read(log)
    check(text.endswith(b"\r\nc\r\nd\r\ne\r\n-eof-\r\n"), f"the log ends {text[-40:]!r}")
    check(b"\r\r" not in text, f"a doubled CR in the log: {text[-40:]!r}")


CASES = {"same_file": same_file, "missing_streams": missing_streams, "names": names, "full_output": full_output,
         "log_line_ends": log_line_ends}

if __name__ == "__main__":
    case, directory, command = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(directory, exist_ok=True)
    os.chdir(directory)
    CASES[case](Tool(command))
    for failure in failures:
        print("FAILED:", failure)
    sys.exit(1 if failures else 0)
