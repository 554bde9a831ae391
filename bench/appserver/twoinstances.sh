#!/usr/bin/env bash
# The two-instance test of tests/scale for a long while: two servers on a throw-away
# PostgreSQL cluster behind HAProxy, 64 dealers, one instance killed with SIGKILL at 40 % of
# the time. Prints the acknowledged, lost, duplicated and partial orders.
#   bench/appserver/twoinstances.sh [BUILD-FOLDER] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
seconds=${2:-600}
state=$(mktemp -d)
tests/support/pgcluster start "$state"
trap 'tests/support/pgcluster stop "$state"; rm -rf "$state"' EXIT
B2B_TEST_DATABASE=postgresql B2B_TEST_POSTGRES_URL_FILE="$state/url" \
  B2B_APPSERVER="$build/appserver/varsel-appserver" B2B_SCALE_SECONDS="$seconds" QT_QPA_PLATFORM=offscreen \
  "$build/tests/scale/scale_twoinstances_test"
