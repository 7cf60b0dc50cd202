#!/usr/bin/env bash
# The Debian packages as a fresh machine gets them: built from debian/ by
# scripts/package (lintian included), unpacked together into a scratch root,
# each holding exactly the files where Debian expects them, with the
# dependencies and maintainer scripts a person relies on, and a working SDK.
#
#   debian_packages_test.sh <source folder> <multiarch triplet>
set -euo pipefail
source_dir=$1 triplet=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vantor-packages-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

"$source_dir/scripts/package" --out "$scratch/out" >"$scratch/package.log" 2>&1 \
  || { cat "$scratch/package.log"; exit 1; }

lib=usr/lib/$triplet
man=usr/share/man/man1
icons=usr/share/icons/hicolor
id=com.orv.vantordesk
include=usr/include/vantor
# Every package carries its copyright and changelog; lintian's overrides
# travel with the package they are for.
docs() {
  echo "usr/share/doc/$1/copyright usr/share/doc/$1/changelog.gz"
  [[ -z "${2:-}" ]] || echo "usr/share/lintian/overrides/$1"
}
python_modules() {
  (cd "$source_dir/python" && find vantor -name '*.py' -o -name py.typed) | sed 's|^|usr/lib/python3/dist-packages/|'
}
cmake_package() {
  local dir=$lib/cmake/$1
  echo "$dir/$1-config.cmake $dir/$1-config-version.cmake $dir/$1-targets.cmake $dir/$1-targets-none.cmake"
}
declare -A files=(
  [liblinkwerk2]="$lib/liblinkwerk.so.2 $lib/liblinkwerk.so.2.0.0 $(docs liblinkwerk2 overrides)"
  [libkadrelwire1]="$lib/libkadrelwire.so.1 $lib/libkadrelwire.so.1.0.0 $(docs libkadrelwire1)"
  [libvantorlib2]="$lib/libvantorlib.so.2 $lib/libvantorlib.so.2.2.0 $(docs libvantorlib2)"
  [liblinkwerk-dev]="$include/tkcmdset.h $include/tkcmdset_status.def $lib/liblinkwerk.so
    $lib/pkgconfig/linkwerk.pc $(cmake_package linkwerk) $(docs liblinkwerk-dev)"
  [libkadrelwire-dev]="$include/kdx8.h $include/kdx8_status.def $lib/libkadrelwire.so
    $lib/pkgconfig/kadrelwire.pc $(cmake_package kadrelwire) $(docs libkadrelwire-dev)
    usr/share/doc/libkadrelwire-dev/first-generation-protocol.md.gz"
  [libvantorlib-dev]="$include/vantorlib.h $include/vantorlib_status.h $lib/libvantorlib.so
    $lib/pkgconfig/vantorlib.pc $(cmake_package vantorlib) $(docs libvantorlib-dev)
    usr/share/doc/libvantorlib-dev/architecture.md.gz
    usr/share/doc/libvantorlib-dev/examples/CMakeLists.txt
    usr/share/doc/libvantorlib-dev/examples/show_output.c"
  [vantordesk]="usr/bin/vantordesk $man/vantordesk.1.gz usr/share/applications/$id.desktop
    usr/share/metainfo/$id.metainfo.xml $icons/128x128/apps/$id.png $icons/scalable/apps/$id.svg
    usr/share/doc/vantordesk/user-guide.md.gz $(docs vantordesk overrides)"
  [vantorctl]="usr/bin/vantorctl $man/vantorctl.1.gz usr/share/doc/vantorctl/vantorctl.md.gz
    usr/share/bash-completion/completions/vantorctl usr/share/zsh/vendor-completions/_vantorctl
    $(docs vantorctl overrides)"
  [vantorsim]="usr/bin/vantorsim $man/vantorsim.1.gz $lib/vantorsim/libsimhid.so
    usr/share/doc/vantorsim/simulator.md.gz $(docs vantorsim overrides)"
  [vantor-udev-rules]="usr/lib/udev/rules.d/70-vantor-controller.rules $(docs vantor-udev-rules)"
  [python3-vantor]="$(python_modules) usr/share/doc/python3-vantor/python.md.gz
    usr/share/doc/python3-vantor/examples/program_all.py usr/share/doc/python3-vantor/examples/watch_status.py
    $(docs python3-vantor)"
  # The reference's pages are Doxygen's to name; a few are checked below.
  [vantor-doc]="usr/share/doc/vantor-doc/html/... usr/share/doc-base/vantor-doc.vantor-api-reference
    $(docs vantor-doc)"
)
# Dependencies a person relies on (among those dpkg-shlibdeps adds).
declare -A depends=(
  [liblinkwerk2]="vantor-udev-rules libhidapi-hidraw0"
  [libkadrelwire1]="vantor-udev-rules libhidapi-hidraw0"
  [libvantorlib2]="liblinkwerk2 libkadrelwire1"
  [liblinkwerk-dev]="liblinkwerk2"
  [libkadrelwire-dev]="libkadrelwire1"
  [libvantorlib-dev]="libvantorlib2 liblinkwerk-dev libkadrelwire-dev"
  [vantordesk]="libvantorlib2 libqt5widgets5"
  [vantorctl]="libvantorlib2 libqt5core5a"
  [vantorsim]="libstdc++6"
  [vantor-udev-rules]=""
  [vantor-doc]=""
  [python3-vantor]="libvantorlib2 python3:any"
)
# Maintainer scripts: the rule is reloaded; libraries leave the linker cache
# to dpkg's trigger and describe their symbols.
declare -A scripts=(
  [vantor-udev-rules]="postinst postrm"
  [liblinkwerk2]="shlibs symbols triggers" [libkadrelwire1]="shlibs symbols triggers"
  [libvantorlib2]="shlibs symbols triggers"
  # dh_python3 byte-compiles the modules on install and removes the cache again.
  [python3-vantor]="postinst prerm"
)
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

mkdir "$scratch/root"
declare -A owner=()
for package in "${!files[@]}"; do
  deb=$(ls "$scratch/out/${package}"_*.deb 2>/dev/null || true)
  if [[ -z "$deb" ]]; then
    fail "no package $package"
    continue
  fi
  dpkg -x "$deb" "$scratch/root"

  actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' \
    | sed 's|^\(usr/share/doc/vantor-doc/html/\).*|\1...|' | sort -u)
  wanted=$(tr -s ' \n' '\n' <<<"${files[$package]}" | sed '/^$/d' | sort)
  [[ "$actual" == "$wanted" ]] || fail "$package holds"$'\n'"$actual"$'\n'"instead of"$'\n'"$wanted"
  for path in $actual; do
    [[ -z "${owner[$path]:-}" ]] || fail "$path is in both ${owner[$path]} and $package"
    owner[$path]=$package
  done

  declared=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | awk '{ print $1 }')
  for dependency in ${depends[$package]}; do
    grep -qx "$dependency" <<<"$declared" || fail "$package does not depend on $dependency"
  done
  control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | { grep -Ev '^(|control|md5sums)$' || true; } | sort | xargs)
  wanted_control=$(tr ' ' '\n' <<<"${scripts[$package]:-}" | sort | xargs)
  [[ "$control" == "$wanted_control" ]] || fail "$package has control files '$control', not '$wanted_control'"
done

# The unpacked tree works as installed: the development links reach the
# libraries, and the rule gives access to both generations.
for name in liblinkwerk.so libkadrelwire.so libvantorlib.so; do
  [[ -e "$scratch/root/$lib/$name" ]] || fail "$lib/$name leads nowhere"
done
rule="$scratch/root/usr/lib/udev/rules.d/70-vantor-controller.rules"
for product in 5a3c 5a3b; do
  grep -q "^SUBSYSTEM==\"hidraw\", KERNEL==\"hidraw\*\", ATTRS{idVendor}==\"0483\", ATTRS{idProduct}==\"$product\", TAG+=\"uaccess\"$" \
    "$rule" 2>/dev/null || fail "the udev rule does not open product $product"
done

root=$scratch/root
for library in liblinkwerk2 libkadrelwire1 libvantorlib2; do
  dpkg-deb --ctrl-tarfile "$scratch/out/${library}"_*.deb | tar -xO ./triggers | grep -qx 'activate-noawait ldconfig' \
    || fail "$library does not renew the linker cache by trigger"
done
for name in linkwerk kadrelwire vantorlib; do
  grep -qx "Cflags: -I\${includedir}/vantor" "$root/$lib/pkgconfig/$name.pc" \
    && grep -qx "prefix=/usr" "$root/$lib/pkgconfig/$name.pc" \
    || fail "$name.pc does not name /usr and its header folder"
done
html=$root/usr/share/doc/vantor-doc/html
grep -q 'TKCMDSET_CRC_ERR' "$html/status_codes.html" 2>/dev/null \
  && grep -q 'KDX8_TIMEOUT_ERR' "$html/status_codes.html" \
  || fail "the reference lists no status codes by name"
for page in vantorlib_8h tkcmdset_8h kdx8_8h; do
  [[ -s "$html/$page.html" ]] || fail "the reference has no page $page.html"
done

echo "${#files[@]} packages checked, $failures failures"
((failures == 0))

# The SDK from the packages, unpacked anywhere, with the example as installed.
"$(dirname "$0")/installed_sdk_test.sh" "$source_dir" "lib/$triplet" --root "$root"
