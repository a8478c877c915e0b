#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer, or of a
# sibling layer at the same height, or when a library links one.
# Layers from the bottom: the number is the height; equal heights are
# siblings that may not see each other.
set -euo pipefail
cd "$(dirname "$0")/.."

exec python3 - <<'PY'
import os
import re
import sys

height = {
    "platform": 0, "platform/forms": 1, "engine": 1, "base": 2, "net": 3, "crypto": 3, "ui/core": 4,
    "ui/controls": 5, "ui/richtext": 5, "ui/textbox": 5, "ui/lists": 5,
    "hall/windows": 6, "hall/login": 7, "hall/rooms": 7, "app": 8,
}
# Folders that form one library (may include one another).
library = {
    "ui/controls": "ui_controls", "ui/richtext": "ui_controls", "ui/textbox": "ui_controls", "ui/lists": "ui_controls",
    "hall/login": "hall_session", "hall/rooms": "hall_session",
}
lib_height = {
    "platform": 0, "platform_forms": 1, "engine": 1, "base": 2, "net": 3, "crypto": 3, "ui_core": 4,
    "ui_controls": 5, "hall_windows": 6, "hall_session": 7, "app_start": 8,
}


def layer_of(path):
    """The layer folder of a path below src/ ("" when none)."""
    parts = path.split("/")
    two = parts[0] + "/" + (parts[1] if len(parts) > 1 else parts[0])
    if two in height:
        return two
    return parts[0] if parts[0] in height else ""


def lib_of(layer):
    return library.get(layer, layer)


include = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]*)"', re.M)
bad = False
files = sorted(os.path.join(d, f) for d, _, names in os.walk("src") for f in names
               if f.endswith(".h") or f.endswith(".cpp"))
for file in files:
    rel = file[len("src/"):]
    source = layer_of(rel)
    if not source:
        # Only the entry point sits outside every layer; a new folder needs a height here.
        if rel == "main.cpp":
            continue
        print("unknown layer: %s is in no layer folder this check knows" % file)
        bad = True
        continue
    with open(file, encoding="utf-8", errors="replace") as f:
        text = f.read()
    for inc in include.findall(text):
        if inc.startswith("./") or inc.startswith("../"):
            print('relative include: %s includes "%s" (name it from src/ so it can be checked)' % (file, inc))
            bad = True
            continue
        target = layer_of(inc)
        if not target or lib_of(source) == lib_of(target):
            continue
        if height[target] >= height[source]:
            print('upward include: %s includes "%s" (%s may not see %s)' % (file, inc, source, target))
            bad = True

# Library links: every dependency of a layer library sits lower, whether named
# in its hall_layer(... DEPS ...) or in a target_link_libraries of its own.
# Calls are joined onto one line first, so a call over several lines counts too.
with open("CMakeLists.txt", encoding="utf-8") as f:
    joined = " ".join(line.split("#", 1)[0] for line in f.read().split("\n"))
for call in re.findall(r"(?:hall_layer|target_link_libraries)\([^)]*\)", joined):
    call = re.sub(" +", " ", call)
    m = re.match(r"^[a-z_]+\( *([a-z_]+)", call)
    name = m.group(1) if m else call
    if name not in lib_height:
        continue
    if call.startswith("hall_layer"):
        m = re.match(r".* DEPS (.*)\)$", call)
        deps = m.group(1) if m else ""
    else:
        m = re.match(r"^[a-z_]+\( *[a-z_]+ (.*)\)$", call)
        deps = m.group(1) if m else call
    for d in deps.split():
        if d in lib_height and lib_height[d] >= lib_height[name]:
            print("upward link: %s links %s" % (name, d))
            bad = True

if bad:
    print("layer check failed")
    sys.exit(1)
print("layer check passed")
PY
