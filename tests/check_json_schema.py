#!/usr/bin/env python3
"""Checks JSON documents against a JSON Schema: check_json_schema.py SCHEMA FILE...

Exits 0 when every file is valid, 1 with the first error of each invalid file, 77 when the
jsonschema module (Debian: python3-jsonschema) is missing."""
import json
import sys

try:
    import jsonschema
except ImportError:
    sys.exit(77)

with open(sys.argv[1], encoding="utf-8") as f:
    schema = json.load(f)
validator = jsonschema.Draft202012Validator(schema)
failed = False
for path in sys.argv[2:]:
    with open(path, encoding="utf-8") as f:
        document = json.load(f)
    for error in validator.iter_errors(document):
        print(f"{path}: {error.json_path}: {error.message}", file=sys.stderr)
        failed = True
        break
sys.exit(1 if failed else 0)
