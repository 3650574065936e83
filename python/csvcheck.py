"""Test helpers: a DataFrame against the CSV text it was read from, cell by cell."""
from __future__ import annotations

import csv
import io
import math
import numbers

import pandas as pd


def dtype_names(frame: pd.DataFrame) -> dict[str, str]:
    """Each column's dtype as a short name: int64, Int64, float64, object, or
    category[a,b,...] for an ordered categorical."""
    names = {}
    for column, dtype in frame.dtypes.items():
        if isinstance(dtype, pd.CategoricalDtype):
            assert dtype.ordered, f"{column} is an unordered categorical"
            names[column] = "category[" + ",".join(dtype.categories) + "]"
        else:
            names[column] = str(dtype)
    return names


def assert_matches_csv(frame: pd.DataFrame, text: str) -> None:
    """frame holds exactly the rows and fields of the CSV text: as many rows,
    the same columns, every field equal to its text (an empty one missing)."""
    rows = list(csv.reader(io.StringIO(text)))
    header, rows = rows[0], rows[1:]
    assert list(frame.columns) == header
    assert len(frame) == len(rows), f"{len(frame)} rows, the file has {len(rows)}"
    for i, column in enumerate(header):
        values = frame[column].tolist()
        integer = pd.api.types.is_integer_dtype(frame[column].dtype)
        real = pd.api.types.is_float_dtype(frame[column].dtype)
        for line, (row, value) in enumerate(zip(rows, values), start=2):
            field = row[i]
            where = f"line {line}, {column}: {field!r} read as {value!r}"
            if field == "" or (column == "destruction_time" and field == "none"):
                assert value is pd.NA or (isinstance(value, float) and math.isnan(value)), where
            elif integer:
                assert isinstance(value, numbers.Integral) and value == int(field), where
            elif real:
                assert value == float(field), where
            else:
                assert value == field, where
