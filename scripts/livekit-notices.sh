#!/usr/bin/env bash
# Rewrites third_party/livekit-client/ from node_modules after `npm ci`: the client's licence, and the
# licences of the packages its browser bundle carries (its runtime dependencies, types left out).
# Run it when package.json moves livekit-client to another version, and commit the result.
set -euo pipefail
cd "$(dirname "$0")/.."
out=third_party/livekit-client
mkdir -p "$out"
cp node_modules/livekit-client/LICENSE "$out/LICENSE"
node - "$out/THIRD_PARTY_NOTICES.txt" <<'JS'
const fs = require("fs"), path = require("path");
const out = process.argv[2];
const seen = new Set(), lines = [];
function visit(name) {
  if (seen.has(name) || name.startsWith("@types/")) return;
  seen.add(name);
  const dir = path.join("node_modules", name);
  const pkg = JSON.parse(fs.readFileSync(path.join(dir, "package.json"), "utf8"));
  if (name !== "livekit-client") {
    const file = fs.readdirSync(dir).find((f) => /^(licen[cs]e|copying)/i.test(f));
    lines.push("=".repeat(78), `${name} ${pkg.version} (${pkg.license})`, "=".repeat(78));
    lines.push(file ? fs.readFileSync(path.join(dir, file), "utf8").trim()
                    : `No licence file ships with this package; it is published under ${pkg.license}.`, "");
  }
  Object.keys(pkg.dependencies || {}).forEach(visit);
}
visit("livekit-client");
const pkg = JSON.parse(fs.readFileSync("node_modules/livekit-client/package.json", "utf8"));
fs.writeFileSync(out, `livekit-client ${pkg.version} (Apache-2.0, see LICENSE) bundles the packages below ` +
  "into dist/livekit-client.umd.js.\n\n" + lines.join("\n") + "\n");
JS
echo "wrote $out"
