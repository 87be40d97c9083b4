#!/usr/bin/env python3
"""The include check on small trees: one source file a case, checked on its own tree."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_layers")

# (file in the tree, include line, passes)
CASES = [
    ("board/probe.cpp", '#include "runtime/core/world.h"', False),
    ("app/main.cpp", '#include "runtime/core/world.h"', True),
    # The game's own order: singleton bases, the ledger, the board, then the shell and the panels.
    ("board/probe.cpp", '#include "rewards/hd_data_manager.h"', True),
    ("board/probe.cpp", '#include "rewards/save_file.h"', True),
    ("board/probe.cpp", '#include "shell/singleton.h"', True),
    ("board/probe.cpp", '#include "shell/game_ui_manager.h"', False),
    ("board/probe.cpp", '#include "rewards/panel_game.h"', False),
    ("board/probe.cpp", '#include "rewards/save_file_backup.h"', False),
    ("rewards/hd_data_manager.cpp", '#include "board/game_ctrl.h"', False),
    ("rewards/save_file.cpp", '#include "shell/gi.h"', False),
    ("rewards/hd_json_data.h", '#include "rewards/save_file.h"', True),
    ("shell/singleton.h", '#include "shell/gi.h"', False),
    ("platform/probe.cpp", '#include "shell/singleton.h"', False),
    ("rewards/probe.h", '#include "shell/base_panel.h"', True),
    ("rewards/probe.cpp", '#include "board/game_ctrl.h"', True),
    ("shell/probe.cpp", '#include "rewards/panel_game.h"', True),
    ("shell/probe.cpp", '#include "board/board_hooks.h"', True),
    ("platform/probe.cpp", '#include "ui/alert_manager.h"', True),
    ("platform/probe.cpp", '#include "shell/gi.h"', False),
    ("ui/probe.cpp", '#include "services/game_utility.h"', True),
    ("services/probe.cpp", '#include "ui/alert.h"', False),
    ("services/http_manager.cpp", '#include "shell/global_config.h"', False),
    ("framework/probe.cpp", '#include "services/game_utility.h"', False),
    ("framework/probe.cpp", '#include "engine/scene.h"', True),
    ("framework/sub/probe.cpp", '#include "framework/log.h"', True),
    ("ui/probe.cpp", "#include <SDL2/SDL.h>", False),
    ("shell/probe.cpp", "#include <btBulletDynamicsCommon.h>", False),
    ("services/probe.cpp", '#include "httplib.h"', False),
    ("services/probe.cpp", "#include <curl/curl.h>", False),
    ("services/probe.cpp", "#include <string_view>", True),
    ("services/probe.cpp", "#include <sys/socket.h>", True),
    ("services/probe.cpp", '  #  include "runtime/net/web.h"', False),
    ("board/notes.txt", '#include "runtime/core/world.h"', True),
]


def run_check(root):
    return subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)


class CheckLayersTest(unittest.TestCase):
    def test_cases(self):
        for rel, line, passes in CASES:
            with self.subTest(file=rel, include=line), tempfile.TemporaryDirectory() as root:
                path = os.path.join(root, rel)
                os.makedirs(os.path.dirname(path))
                with open(path, "w") as f:
                    f.write("// probe\n" + line + "\n")
                result = run_check(root)
                self.assertEqual(result.returncode == 0, passes, result.stderr)
                if not passes:
                    self.assertIn(rel + ":2:", result.stderr)


if __name__ == "__main__":
    unittest.main()
