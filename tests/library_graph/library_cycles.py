#!/usr/bin/env python3
# library_cycles.py: reads the target graph that `cmake --graphviz` writes and
# fails when any targets depend on each other in a circle. Every target
# counts, ours and the imported ones; the legend's nodes do not. An edge from a
# target to itself is left out: CMake draws one for a test program that runs
# itself after the build (gtest_discover_tests), and it links nothing.
#
# Usage: library_cycles.py GRAPH.dot [--edges PREFIX]
#   --edges PREFIX  also print the edges whose two ends' names start with PREFIX
# Exit: 0 no cycle; 1 a cycle (each printed as its targets); 2 unreadable graph.
import re
import sys

NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]*)"')
EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"')


def read_graph(path):
    names, edges = {}, {}
    with open(path, encoding="utf-8") as dot:
        for line in dot:
            if m := NODE.match(line):
                names[m[1]] = m[2]
            elif (m := EDGE.match(line)) and m[1] != m[2]:
                edges.setdefault(m[1], set()).add(m[2])
    return names, edges


def strongly_connected(nodes, edges):
    """Tarjan's components, iteratively (a deep chain must not hit the recursion limit)."""
    index, low, on_stack, stack, components = {}, {}, set(), [], []
    for root in nodes:
        if root in index:
            continue
        work = [(root, iter(sorted(edges.get(root, ()))))]
        index[root] = low[root] = len(index)
        stack.append(root)
        on_stack.add(root)
        while work:
            node, successors = work[-1]
            step = next(successors, None)
            if step is None:
                work.pop()
                if work:
                    low[work[-1][0]] = min(low[work[-1][0]], low[node])
                if low[node] == index[node]:
                    component = []
                    while True:
                        member = stack.pop()
                        on_stack.discard(member)
                        component.append(member)
                        if member == node:
                            break
                    components.append(component)
            elif step not in index:
                index[step] = low[step] = len(index)
                stack.append(step)
                on_stack.add(step)
                work.append((step, iter(sorted(edges.get(step, ())))))
            elif step in on_stack:
                low[node] = min(low[node], index[step])
    return components


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--edges"):
        print("usage: library_cycles.py GRAPH.dot [--edges PREFIX]", file=sys.stderr)
        return 2
    names, edges = read_graph(argv[1])
    if not names:
        print(f"library_cycles: no targets in {argv[1]}", file=sys.stderr)
        return 2
    if len(argv) == 4:
        prefix = argv[3]
        for source in sorted(edges, key=names.get):
            for target in sorted(edges[source], key=names.get):
                if names[source].startswith(prefix) and names.get(target, "").startswith(prefix):
                    print(f"{names[source]} -> {names[target]}")
    cycles = [sorted(names.get(n, n) for n in c) for c in strongly_connected(sorted(names), edges) if len(c) > 1]
    for members in sorted(cycles):
        print("cycle: " + " ".join(members))
    if cycles:
        return 1
    print(f"no cycle among {len(names)} targets")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
