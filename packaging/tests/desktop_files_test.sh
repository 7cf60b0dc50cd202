#!/usr/bin/env bash
# The launcher and the software-centre entry pass the freedesktop validators,
# and name each other and the icon by the same id.
set -euo pipefail
packaging=$1
id=com.orv.vantordesk

desktop-file-validate "$packaging/$id.desktop"
appstreamcli validate --no-net "$packaging/$id.metainfo.xml"

grep -qx "Icon=$id" "$packaging/$id.desktop" || { echo "the launcher's icon is not $id"; exit 1; }
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$packaging/$id.metainfo.xml" \
  || { echo "the metainfo does not launch $id.desktop"; exit 1; }
echo "desktop files: valid"
