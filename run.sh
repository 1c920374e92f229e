#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop app.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/install-deps.sh
./scripts/build.sh
if [ -x build/velmoran-typing-tutor ]; then
  exec build/velmoran-typing-tutor "$@"
fi
echo "run.sh: the desktop app is not part of this build yet; the core, its tools and tests are in build/."
