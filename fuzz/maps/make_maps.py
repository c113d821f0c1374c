#!/usr/bin/env python3
"""Writes a compact 837 map for the X12 fuzz targets into the folder given.

Every parse reads its map again, so the map's size sets the pace of a fuzz run. This map is the
test fixture's tree cut down to the segments the fixture claim uses and a few more: it keeps what
the parser and validator branch on (the HL levels, nested and repeated loops, composites, repeated
elements, code lists and the balancing rule) under the same key, names and paths.
"""
import json
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "tests", "data", "maps"))

import build_maps  # noqa: E402

# Segments kept, by the end of their path: a loop stays when a segment of it does. The claim loop
# stays whole at the patient level, where the fixture claim is, and as claim and lines alone at
# the subscriber level, where splits by claim look for it too.
KEEP = {
    "ST", "BHT", "SE", "HL", "Loop1000A/NM1", "Loop1000A/PER", "Loop1000B/NM1",
    "Loop2000A/PRV", "Loop2010AA/NM1", "Loop2010AA/N3", "Loop2010AA/N4",
    "Loop2010AA/REF_TaxIdentification", "Loop2010AB/NM1", "Loop2010AB/N3", "Loop2010AB/N4",
    "Loop2000B/SBR", "Loop2000B/PAT", "Loop2010BA/NM1", "Loop2010BA/DMG", "Loop2010BB/NM1",
    "Loop2010BB/REF", "Loop2000C/PAT", "Loop2010CA/NM1", "Loop2010CA/N3", "Loop2010CA/N4",
    "Loop2010CA/DMG", "Loop2300C/CLM", "Loop2300C/REF_ClaimIdentifier", "Loop2300C/K3",
    "Loop2300C/HI_DiagnosisCode", "Loop2300C/Loop2310B/NM1", "Loop2300C/Loop2310B/PRV",
    "Loop2300C/Loop2400/LX", "Loop2300C/Loop2400/SV1", "Loop2300C/Loop2400/DTP_ServiceDate",
    "Loop2300C/Loop2400/Loop2430/SVD", "Loop2300C/Loop2400/Loop2430/CAS",
    "Loop2300C/Loop2400/Loop2430/DTP_AdjudicationDate", "Loop2300B/CLM", "Loop2300B/Loop2400/LX",
    "Loop2300B/Loop2400/SV1", "Loop2300B/Loop2400/DTP_ServiceDate",
}
CLAIM = "Loop2000A/Loop2000B/Loop2000C/Loop2300C"
RULES = [(1, [(CLAIM + "/CLM", [2]), (CLAIM + "/Loop2400/SV1", [2])])]
# The fixture claim fills no more than nine elements of a segment, and three of HI.
MAX_ELEMENTS = {"HI": 3}
def kept(path):
    return any(path == k or path.endswith(k if k.startswith("/") else "/" + k) for k in KEEP)


def prune(nodes, parent):
    result = []
    for node in nodes:
        path = f"{parent}/{node['name']}" if parent else node["name"]
        if node["k"] == 5:
            if kept(path):
                result.append(dict(node, els=node["els"][:MAX_ELEMENTS.get(node["tag"], 9)]))
            continue
        kids = prune(node["kids"], path)
        if kids:
            result.append(dict(node, kids=kids))
    return result


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    doc = build_maps.MapWriter("837_005010X222A1HIPAAX12").build(
        "005010X222A1", "HealthCareClaimProfessional_005010X222A1", "837",
        prune(build_maps.CLAIM837, ""), RULES)
    with open(os.path.join(out, "837_005010X222A1.json"), "w") as f:
        json.dump(doc, f, separators=(",", ":"))
        f.write("\n")


if __name__ == "__main__":
    main()
