"""The how-to page docs/howto/python.md, run as a notebook would run it: its
```python blocks in order in one namespace, in a scratch directory with a
copy of examples/, each ```text block after one the exact output it prints."""
from __future__ import annotations

import contextlib
import io
import os
import re
import shutil
from pathlib import Path

import pytest

from conftest import EXAMPLES

PAGE = EXAMPLES.parent / "docs" / "howto" / "python.md"
# Modules the page uses that the package does not need: without one, the
# blocks from the first that imports it on are not run.
OPTIONAL = {"matplotlib", "scipy"}


def cells(text: str) -> list[tuple[int, str, str | None]]:
    """(line, code, expected output or None) of each python block."""
    blocks = [(text.count("\n", 0, m.start()) + 1, m.group(1), m.group(2))
              for m in re.finditer(r"^```(python|text)\n(.*?)^```$", text, re.MULTILINE | re.DOTALL)]
    found = []
    for (line, kind, body) in blocks:
        if kind == "python":
            found.append([line, body, None])
        elif found and found[-1][2] is None:
            found[-1][2] = body
    return [tuple(c) for c in found]


def test_the_python_how_to_page(tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> None:
    shutil.copytree(EXAMPLES, tmp_path / "examples")
    monkeypatch.chdir(tmp_path)
    namespace: dict = {"__name__": "__main__"}
    pages = cells(PAGE.read_text(encoding="utf-8"))
    assert len(pages) >= 10
    for line, code, expected in pages:
        out = io.StringIO()
        try:
            with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
                exec(compile(code, f"{PAGE.name}:{line}", "exec"), namespace)
        except ModuleNotFoundError as error:
            if error.name in OPTIONAL:
                pytest.skip(f"{PAGE.name}:{line} and after not run: no {error.name} "
                            f"(Debian python3-{error.name})")
            raise
        if expected is not None:
            assert out.getvalue() == expected, f"{PAGE.name}:{line}"
    # The page's figure, drawn.
    assert (tmp_path / "study" / "coop_rate.png").stat().st_size > 20000
    if os.environ.get("XCH_HOWTO_FIGURE"):  # to renew the committed picture
        shutil.copy(tmp_path / "study" / "coop_rate.png", os.environ["XCH_HOWTO_FIGURE"])
