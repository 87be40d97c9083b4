#!/usr/bin/env python3
"""The link check on small graphs written the way cmake --graphviz writes them, and on a small
tree that cmake configures."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_targets")
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")

# A sound tree's links; each case adds links to it.
BASE = [
    ("runtime_front", "runtime_core", ""),
    ("runtime_window", "runtime_front", ""),
    ("runtime_window", "runtime_render", ""),
    ("runtime_render", "runtime_mesh", ""),
    ("runtime_render", "PkgConfig::EGL", "dotted"),
    ("runtime_physics", "runtime_mesh", "dotted"),
    ("runtime_mesh", "runtime_core", ""),
    ("runtime_audio", "runtime_core", ""),
    ("runtime_sdk", "runtime_canvas", ""),
    ("runtime_canvas", "runtime_core", ""),
    ("tessaro", "runtime_front", "dotted"),
    ("tessaro", "runtime_window", "dotted"),
    ("audio_tests", "runtime_front", "dotted"),
    ("audio_tests", "runtime_audio", "dotted"),
]

# (what the case adds, passes, the chain the error names)
CASES = [
    ([], True, None),
    ([("runtime_audio", "runtime_front", "")], False, "runtime_audio -> runtime_front"),
    ([("runtime_audio", "runtime_front", "dotted")], False, "runtime_audio -> runtime_front"),
    ([("runtime_canvas", "runtime_front", "dashed")], False,
     "runtime_sdk -> runtime_canvas -> runtime_front"),
    ([("runtime_render", "runtime_physics", "")], False, "runtime_render -> runtime_physics"),
    ([("runtime_render", "runtime_sdk", ""), ("runtime_sdk", "runtime_physics", "dotted")], False,
     "runtime_render -> runtime_sdk -> runtime_physics"),
    ([("runtime_physics", "runtime_render", "")], True, None),
    ([("tools_lib", "runtime_front", ""), ("board_tests", "runtime_window", "")], True, None),
]


def dot_text(links):
    """A graph in cmake's graphviz layout, legend included."""
    lines = ['digraph "Tessaro" {', "node [", '  fontsize = "12"', "];",
             "subgraph clusterLegend {", '  legendNode0 [ label = "Executable", shape = egg ];',
             '  legendNode1 [ label = "Static Library", shape = octagon ];',
             "  legendNode0 -> legendNode1 [ style = solid ];", "}"]
    ids = {}
    for a, b, style in links:
        for name in (a, b):
            if name not in ids:
                ids[name] = f"node{len(ids)}"
                lines.append(f'    "{ids[name]}" [ label = "{name}", shape = octagon ];')
        attrs = f" [ style = {style} ]" if style else ""
        lines.append(f'    "{ids[a]}" -> "{ids[b]}"{attrs} // {a} -> {b}')
    lines.append("}")
    return "\n".join(lines) + "\n"


def run_check(*args):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)


class CheckTargetsTest(unittest.TestCase):
    def test_cases(self):
        for added, passes, chain in CASES:
            with self.subTest(added=added), tempfile.TemporaryDirectory() as folder:
                dot = os.path.join(folder, "targets.dot")
                with open(dot, "w") as f:
                    f.write(dot_text(BASE + added))
                result = run_check(dot)
                self.assertEqual(result.returncode == 0, passes, result.stderr)
                if chain:
                    self.assertIn(f"({chain})", result.stderr)

    def test_a_graph_without_runtime_targets_fails(self):
        with tempfile.TemporaryDirectory() as folder:
            dot = os.path.join(folder, "targets.dot")
            with open(dot, "w") as f:
                f.write(dot_text([("tessaro", "board", "")]))
            result = run_check(dot)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("no runtime_* target", result.stderr)

    def test_a_configured_tree(self):
        # A tree cmake really configures: its graph is read as cmake writes it.
        for forbidden, passes in ((False, True), (True, False)):
            with self.subTest(forbidden=forbidden), tempfile.TemporaryDirectory() as root:
                with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
                    f.write("cmake_minimum_required(VERSION 3.25)\nproject(Probe LANGUAGES NONE)\n"
                            "add_library(runtime_core INTERFACE)\n"
                            "add_library(runtime_front INTERFACE)\n"
                            "add_library(runtime_audio INTERFACE)\n"
                            "target_link_libraries(runtime_front INTERFACE runtime_core)\n"
                            "target_link_libraries(runtime_audio INTERFACE runtime_core)\n")
                    if forbidden:
                        f.write("target_link_libraries(runtime_audio INTERFACE runtime_front)\n")
                result = run_check("--source", root, "--cmake", CMAKE)
                self.assertEqual(result.returncode == 0, passes, result.stderr)
                if not passes:
                    self.assertIn("(runtime_audio -> runtime_front)", result.stderr)

    def test_a_tree_that_does_not_configure_fails(self):
        with tempfile.TemporaryDirectory() as root:
            with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
                f.write("cmake_minimum_required(VERSION 3.25)\nproject(Probe LANGUAGES NONE)\n"
                        'message(FATAL_ERROR "no")\n')
            result = run_check("--source", root, "--cmake", CMAKE)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("configuring the tree failed", result.stderr)


if __name__ == "__main__":
    unittest.main()
