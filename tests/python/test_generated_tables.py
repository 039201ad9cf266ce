"""The committed font tables are what their generators in tools/ write from the public data of
Debian's packages, and have the counts and sample rows the generators check."""
import pathlib
import subprocess
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent


@pytest.mark.parametrize("generator", ["gen_glyph_list.py", "gen_latin_encoding.py",
                                       "gen_font_metrics.py", "gen_symbol_encodings.py",
                                       "gen_tex_glyph_list.py", "gen_adobe_collections.py"])
def test_committed_table_matches_its_generator(generator):
    run = subprocess.run([sys.executable, str(ROOT / "tools" / generator), "--check"],
                         cwd=ROOT / "tools", capture_output=True, text=True)
    assert run.returncode == 0, run.stdout + run.stderr
    assert "up to date" in run.stdout
