"""What the tool's process-level test scripts share: the failures they collect and
whole-file reads and writes."""

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def write(name, data):
    with open(name, "wb") as file:
        file.write(data)


def read(name):
    with open(name, "rb") as file:
        return file.read()
