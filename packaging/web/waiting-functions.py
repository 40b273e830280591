#!/usr/bin/env python3
"""Lists the functions of the web module that can be on the stack while the
program waits for the browser, for asyncify to instrument and no others.

A modal window's loop waits by unwinding the whole stack to the browser and
rewinding it when an event comes. Only the functions that can be on that
stack need the extra code that saves and restores them; instrumenting every
function that makes an indirect call, as asyncify does unless told, doubles
the module. Which functions those are is found from the module's own call
graph: the functions that call the wait directly, the ones the seed patterns
name (where the toolkit delivers input, timers and posted events, and the
virtual calls and pointers it dispatches them through, which asyncify cannot
follow), and every function that calls one of those directly, transitively.
A pattern marked '!' names a hub, such as sending an event or emitting a
signal: it is instrumented, but its callers are not followed, as nearly
every function sends an event or emits a signal; the callers through which
a wait is reached are named by the other patterns.

Usage: waiting-functions.py WASM_OPT MODULE.wasm SEEDS.txt OUTPUT
MODULE.wasm is the program linked with no function instrumented and with
its function names; binaryen's WASM_OPT draws its call graph. SEEDS.txt has
one name pattern a line ('*' matches any
run of characters; '#' starts a comment; '!' before a pattern marks a hub). OUTPUT is written as the
comma-separated list binaryen reads from a file.
"""
import collections
import re
import subprocess
import sys

# The calls that unwind the stack: the toolkit's own wait and emscripten's.
WAITS = {'qt_asyncify_suspend_js', 'emscripten_sleep'}


def unescape(name):
    return re.sub(r'\\([0-9a-f]{2})', lambda m: chr(int(m.group(1), 16)), name)


def read_graph(wasm_opt, module):
    # The graph is drawn in the dot language: a node a function, imports
    # coloured turquoise, an edge a direct call.
    graph = subprocess.run([wasm_opt, module, '--print-call-graph', '-o', '/dev/null'],
                           check=True, capture_output=True, text=True).stdout
    functions, imports, callers = set(), set(), collections.defaultdict(set)
    node = re.compile(r'^\s*"((?:[^"\\]|\\.)*)" \[.*fillcolor="(\w+)"')
    edge = re.compile(r'^\s*"((?:[^"\\]|\\.)*)" -> "((?:[^"\\]|\\.)*)"; // call')
    for line in graph.splitlines():
        if m := edge.match(line):
            callers[unescape(m.group(2))].add(unescape(m.group(1)))
        elif m := node.match(line):
            name = unescape(m.group(1))
            (imports if m.group(2) == 'turquoise' else functions).add(name)
    return functions, imports, callers


def read_seeds(path):
    patterns = []
    with open(path, encoding='utf-8') as seeds:
        for line in seeds:
            line = line.split('#', 1)[0].strip()
            if line:
                hub = line.startswith('!')
                line = line.lstrip('!').strip()
                patterns.append((re.compile('.*'.join(map(re.escape, line.split('*'))) + r'\Z', re.S), hub))
    return patterns


def balanced(name):
    # As binaryen counts when it splits its list at commas: all brackets alike.
    depth = 0
    for ch in name:
        depth += ch in '(<[{'
        depth -= ch in ')>]}'
        if depth < 0:
            return False
    return depth == 0


def for_binaryen(name):
    # binaryen splits the list at commas outside brackets, taking < and > for
    # brackets too: the operators named with them, and a name's duplicate
    # suffix, become wildcards, which match the name as it is.
    name = re.sub(r'\.\d+\Z', '*', name)
    if not balanced(name):
        name = re.sub(r'operator(<=>|<<=|>>=|<<|>>|<=|>=|->\*|->|<|>)', 'operator*', name)
    if not balanced(name):
        name = re.sub(r'[<>\[\]{}()]', '*', name)
    return name


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    wasm_opt, module, seeds, output = sys.argv[1:]
    functions, imports, callers = read_graph(wasm_opt, module)
    patterns = read_seeds(seeds)
    if not functions or not WAITS & imports:
        sys.exit(f'{module}: no functions, or no call of {" or ".join(sorted(WAITS))}, in its call graph')
    hubs = {f for f in functions if any(p.match(f) for p, hub in patterns if hub)}
    waiting = {f for f in functions if any(p.match(f) for p, hub in patterns if not hub)}
    if not hubs or not waiting:
        sys.exit(f'{seeds}: the patterns name no function of {module}')
    for wait in WAITS & imports:
        waiting |= callers[wait]
    todo = list(waiting - hubs)
    while todo:
        for caller in callers[todo.pop()]:
            if caller not in waiting and caller in functions:
                waiting.add(caller)
                if caller not in hubs:
                    todo.append(caller)
    waiting |= hubs
    with open(output, 'w', encoding='utf-8') as out:
        out.write(','.join(sorted(for_binaryen(f) for f in waiting)))
    print(f'{len(waiting)} of {len(functions)} functions can be on the stack while the program waits')


if __name__ == '__main__':
    main()
