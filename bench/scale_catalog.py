#!/usr/bin/env python3
"""Writes the large-catalog check's catalog files: COUNT five-layer walls over 10
categories x 20 types, one envcat-catalog file per category into FOLDER as
partNN.json (imported together, in one transaction); the first one also holds the
layers' materials. Usage: scale_catalog.py COUNT FOLDER"""
import json
import sys

count, folder = int(sys.argv[1]), sys.argv[2]
categories, types = 10, 20
per_type = count // (categories * types)
layers = [("材料0", 1700.0, 0.87), ("材料1", 1800.0, 0.81), ("材料2", 30.0, 0.042),
          ("材料3", 2500.0, 1.74), ("材料4", 1600.0, 0.76)]
index = 0
for c in range(categories):
    doc = {"format": "envcat-catalog", "version": 1, "material_types": [], "categories": []}
    if c == 0:
        doc["material_types"] = [{"name": "规模测试", "materials": [
            {"name": n, "density": d, "conductivity": k, "specific_heat": 1.05}
            for n, d, k in layers]}]
    category = {"name": "规模大类%d" % c, "order": 100 + c, "types": []}
    for t in range(types):
        kind = {"name": "类型%d-%d" % (c, t), "constructions": []}
        for _ in range(per_type):
            thick = [20, 120 + index % 5 * 60, 30 + index % 7 * 10, 200, 20]
            kind["constructions"].append({
                "name": "构造%06d" % index, "demo_picture": False,
                "layers": [{"material_type": "规模测试", "material": layers[i][0],
                            "thickness_mm": thick[i], "factor": 1.2 if i == 2 else 1}
                           for i in range(5)]})
            index += 1
        category["types"].append(kind)
    doc["categories"].append(category)
    with open("%s/part%02d.json" % (folder, c), "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False)
