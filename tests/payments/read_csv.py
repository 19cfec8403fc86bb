#!/usr/bin/env python3
"""Reads a CSV file as a spreadsheet set to Portuguese would (UTF-8 with its byte-order
mark, ";" between cells, quotes by RFC 4180) and prints its rows as JSON, one list each."""
import csv
import json
import sys

with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
    rows = list(csv.reader(f, delimiter=";", quotechar='"', strict=True))
json.dump(rows, sys.stdout, ensure_ascii=False)
