#!/usr/bin/env bash
# The Debian packages as a fresh machine gets them: built from the build
# folder, unpacked together into a scratch root, each holding exactly the
# files where Debian expects them, with the dependencies and maintainer
# scripts a person relies on, and a working SDK.
#
#   debian_packages_test.sh <build folder> <source folder> <multiarch triplet>
set -euo pipefail
build_dir=$1 source_dir=$2 triplet=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vantor-packages-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 \
  || { cat "$scratch/cpack.log"; exit 1; }

lib=usr/lib/$triplet
man=usr/share/man/man1
icons=usr/share/icons/hicolor
id=com.orv.vantordesk
declare -A files=(
  [liblinkwerk2]="$lib/liblinkwerk.so.2 $lib/liblinkwerk.so.2.0.0"
  [libkadrelwire1]="$lib/libkadrelwire.so.1 $lib/libkadrelwire.so.1.0.0"
  [libvantorlib2]="$lib/libvantorlib.so.2 $lib/libvantorlib.so.2.2.0"
  [liblinkwerk-dev]="usr/include/tkcmdset.h usr/include/tkcmdset_status.def $lib/liblinkwerk.so
    $lib/pkgconfig/linkwerk.pc $lib/cmake/linkwerk/linkwerk-config.cmake
    $lib/cmake/linkwerk/linkwerk-config-version.cmake $lib/cmake/linkwerk/linkwerk-targets.cmake
    $lib/cmake/linkwerk/linkwerk-targets-relwithdebinfo.cmake"
  [libkadrelwire-dev]="usr/include/kdx8.h usr/include/kdx8_status.def $lib/libkadrelwire.so
    $lib/pkgconfig/kadrelwire.pc $lib/cmake/kadrelwire/kadrelwire-config.cmake
    $lib/cmake/kadrelwire/kadrelwire-config-version.cmake $lib/cmake/kadrelwire/kadrelwire-targets.cmake
    $lib/cmake/kadrelwire/kadrelwire-targets-relwithdebinfo.cmake"
  [libvantorlib-dev]="usr/include/vantorlib.h $lib/libvantorlib.so
    $lib/pkgconfig/vantorlib.pc $lib/cmake/vantorlib/vantorlib-config.cmake
    $lib/cmake/vantorlib/vantorlib-config-version.cmake $lib/cmake/vantorlib/vantorlib-targets.cmake
    $lib/cmake/vantorlib/vantorlib-targets-relwithdebinfo.cmake"
  [vantordesk]="usr/bin/vantordesk $man/vantordesk.1.gz usr/share/applications/$id.desktop
    usr/share/metainfo/$id.metainfo.xml $icons/128x128/apps/$id.png $icons/scalable/apps/$id.svg"
  [vantorctl]="usr/bin/vantorctl $man/vantorctl.1.gz"
  [vantorsim]="usr/bin/vantorsim $man/vantorsim.1.gz $lib/vantorsim/libsimhid.so"
  [vantor-udev-rules]="usr/lib/udev/rules.d/70-vantor-controller.rules"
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
)
# Maintainer scripts: the rule is reloaded, libraries use dpkg's trigger.
declare -A scripts=(
  [vantor-udev-rules]="postinst postrm"
  [liblinkwerk2]="triggers" [libkadrelwire1]="triggers" [libvantorlib2]="triggers"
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

  actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort)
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
  control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | { grep -Ev '^(|control|md5sums|shlibs)$' || true; } | sort | xargs)
  wanted_control=$(tr ' ' '\n' <<<"${scripts[$package]:-}" | sort | xargs)
  # CPack also writes the ldconfig calls into libraries' postinst and postrm.
  [[ "${scripts[$package]:-}" == triggers ]] && wanted_control="postinst postrm triggers"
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

echo "${#files[@]} packages checked, $failures failures"
((failures == 0))

# The SDK from the packages, wherever they are unpacked.
"$(dirname "$0")/installed_sdk_test.sh" "$source_dir" "lib/$triplet" --prefix "$scratch/root/usr"
