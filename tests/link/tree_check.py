"""The one way the tree checks of this folder run: each gives its problems for a source root,
and a check fails, printing them one a line, when there is any."""
import sys


def run(problems):
    found = list(problems(sys.argv[1]))
    for line in found:
        print(line)
    return 1 if found else 0
