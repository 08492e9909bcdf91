# shellcheck shell=bash
# Sourced by the project's scripts: ensure_packages NAME... makes sure the
# Debian packages are installed. Run as root it installs the missing ones
# (apt-get update first); otherwise it names them and stops the script.
ensure_packages() {
  local package missing=()
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
  else
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them as root (su - or sudo -i) with: apt-get install ${missing[*]}" >&2
    exit 1
  fi
}
