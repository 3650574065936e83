"""Writing a study given as a dict in TOML, the form xch-sweep reads.

tomllib reads TOML but does not write it. A study file needs little of it:
tables of keys whose values are numbers, booleans, strings, lists of those,
inline tables ({ first = 1, count = 8 }), sub-tables ([sample.ranges]) and
arrays of tables ([[search.objectives]]).
"""
from __future__ import annotations

import json
import math
import numbers
import re
from typing import Any, Mapping

_BARE = re.compile(r"^[A-Za-z0-9_-]+$")


def _key(name: str) -> str:
    return name if _BARE.match(name) else json.dumps(name)


def _value(value: Any) -> str:
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, numbers.Integral):
        return str(int(value))
    if isinstance(value, numbers.Real):
        number = float(value)
        if math.isnan(number):
            return "nan"
        if math.isinf(number):
            return "inf" if number > 0 else "-inf"
        text = repr(number)
        return text if any(c in text for c in ".en") else text + ".0"
    if isinstance(value, str):
        return json.dumps(value, ensure_ascii=False)
    if isinstance(value, Mapping):
        return "{ " + ", ".join(f"{_key(k)} = {_value(v)}" for k, v in value.items()) + " }"
    if isinstance(value, (list, tuple)):
        return "[" + ", ".join(_value(v) for v in value) + "]"
    raise TypeError(f"a study file holds no {type(value).__name__}: {value!r}")


def _is_table(value: Any) -> bool:
    """A dict written as a [table] rather than inline: one that holds dicts."""
    return isinstance(value, Mapping) and any(
        isinstance(v, Mapping) or _is_table_array(v) for v in value.values())


def _is_table_array(value: Any) -> bool:
    return isinstance(value, (list, tuple)) and len(value) > 0 and all(
        isinstance(v, Mapping) for v in value)


def _table(path: str, table: Mapping[str, Any], header: str, lines: list[str]) -> None:
    lines.append(header)
    nested = []
    for name, value in table.items():
        if _is_table(value) or _is_table_array(value):
            nested.append((name, value))
        else:
            lines.append(f"{_key(name)} = {_value(value)}")
    for name, value in nested:
        inner = f"{path}.{_key(name)}"
        if _is_table_array(value):
            for item in value:
                _table(inner, item, f"[[{inner}]]", lines)
        else:
            _table(inner, value, f"[{inner}]", lines)


def dumps(study: Mapping[str, Mapping[str, Any]]) -> str:
    """The TOML text of a study: every top-level entry a table of its own."""
    lines: list[str] = []
    for name, table in study.items():
        if not isinstance(table, Mapping):
            raise TypeError(f"study entry {name!r} is not a table: {table!r}")
        _table(_key(name), table, f"[{_key(name)}]", lines)
    return "\n".join(lines) + "\n"
