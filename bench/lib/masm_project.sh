# shellcheck shell=bash
# Shared by the benchmarks that time a real build: NMAKE 1.00 from the MS-DOS 4.0 tools runs
# MASM 5.10 over a generated project of five folders (50 modules over big shared include files:
# thousands of EQUs, structure fields and macros, so that MASM's symbol work dominates as in
# real projects), then LINK and EXE2BIN. Source it with `work` set to a scratch folder, then call
# masm_project_ready.

# True when the real DOS programs are there, with the tools and the project laid out below
# $work/c (drive C:, `drive`; the project in `proj`). Says why not otherwise.
masm_project_ready() {
  local dosprogs=$1 tools="$1/msdos-4.0-tools" tool
  if [ ! -d "$tools" ] || [ ! -e "$dosprogs/msdos-2.0/COMMAND.COM" ]; then
    echo "the real DOS programs are absent (no ../shared/dosprogs beside the repository): build benchmark skipped"
    return 1
  fi
  drive="$work/c"
  proj="$drive/PROJ"
  folders="CORE DISK SCRN KEYB UTIL"
  modules_per_folder=10
  modules=$((modules_per_folder * $(wc -w <<<"$folders")))
  constants=1000 structures=100 macros=150 parts=8
  mkdir -p "$drive/TOOLS"
  for tool in NMAKE.EXE MASM.EXE LINK.EXE EXE2BIN.EXE; do cp "$tools/$tool" "$drive/TOOLS/"; done
  cp "$dosprogs/msdos-2.0/COMMAND.COM" "$drive/TOOLS/"
  printf '\xb8\x00\x4c\xcd\x21' >"$drive/QUIT.COM" # mov ax, 4C00h; int 21h
  generate_project
}

# The project, the same on every run: names are numbered, values follow from the numbers. The
# shared definitions are split over parts, DEFS.INC includes them all, and every module
# includes DEFS.INC and its folder's LOCAL.INC. Written with LF line ends, then turned to CR LF.
generate_project() {
  mkdir -p "$proj/INC"
  cat <<'EOF' >"$drive/TOOLS/TOOLS.INI"
[nmake]
.SUFFIXES: .asm .obj
.asm.obj:
	masm /t /Iinc $*.asm,$*.obj;
EOF
  # Constants, some defined from others.
  awk -v count="$constants" -v parts="$parts" -v to="$proj/INC" 'BEGIN { for (i = 1; i <= count; i++) {
      file = sprintf("%s/CONST%d.INC", to, int((i - 1) * parts / count) + 1)
      if (i % 5 == 0) printf "K%04d\tequ\tK%04d + %d\n", i, i - 1, i % 97 >file
      else printf "K%04d\tequ\t%05Xh\n", i, (i * 2654435761) % 65536 >file } }'
  # Structures of eight fields each: every field name is a symbol of its own.
  awk -v count="$structures" -v parts="$parts" -v to="$proj/INC" 'BEGIN { for (s = 1; s <= count; s++) {
      file = sprintf("%s/STRUC%d.INC", to, int((s - 1) * parts / count) + 1)
      printf "S%03d\tstruc\n", s >file
      for (f = 1; f <= 8; f++)
        printf "f%03d_%d\t%s\t%s\n", s, f, (f % 3 == 0 ? "dd" : f % 3 == 1 ? "dw" : "db"), (f == 8 ? "4 dup (?)" : "?") >file
      printf "S%03d\tends\n", s >file } }'
  # Macros with local labels.
  awk -v count="$macros" -v parts="$parts" -v constants="$constants" -v to="$proj/INC" 'BEGIN { for (m = 1; m <= count; m++) {
      file = sprintf("%s/MACRO%d.INC", to, int((m - 1) * parts / count) + 1)
      printf "M%03d\tmacro\treg, val\n\tlocal\tskip\n\tcmp\treg, val\n\tje\tskip\n", m >file
      printf "\tadd\treg, K%04d and 0FFh\n\txor\treg, %d\nskip:\n\tendm\n", (m * 7) % constants + 1, m >file } }'
  local kind part includes="inc\\defs.inc"
  for kind in CONST STRUC MACRO; do
    for ((part = 1; part <= parts; part++)); do
      printf '\tinclude\t%s%d.inc\n' "$kind" "$part" >>"$proj/INC/DEFS.INC"
      includes+=" inc\\$kind$part.inc"
    done
  done

  local folder m n=0 objects=""
  for folder in $folders; do
    mkdir -p "$proj/$folder"
    # Each folder has constants of its own.
    awk -v f="$folder" 'BEGIN { for (i = 1; i <= 200; i++) printf "%s%03d\tequ\t%d\n", f, i, i * 3 }' >"$proj/$folder/LOCAL.INC"
    for ((m = 1; m <= modules_per_folder; m++)); do
      n=$((n + 1))
      awk -v n="$n" -v modules="$modules" -v f="$folder" \
          -v constants="$constants" -v structures="$structures" -v macros="$macros" 'BEGIN {
        printf "; module %d of the generated project\n", n
        printf "\tinclude\tdefs.inc\n\tinclude\t%s\\local.inc\n", f
        printf "code\tsegment\tpublic \047CODE\047\n\tassume\tcs:code, ds:code\n"
        if (n == 1) {
          printf "\torg\t100h\n"
          for (p = 2; p <= modules; p++) printf "\textrn\tp%02d_1:near\n", p
          printf "start:\tpush\tcs\n\tpop\tds\n"
          for (p = 2; p <= modules; p++) printf "\tcall\tp%02d_1\n", p
          printf "\tmov\tdx, offset made\n\tmov\tah, 9\n\tint\t21h\n\tmov\tax, 4c00h\n\tint\t21h\n"
          printf "made\tdb\t\047Built from %d modules\047, 13, 10, \047$\047\n", modules
        } else {
          printf "\tpublic\tp%02d_1\n", n
          for (p = 1; p <= 8; p++) {
            s = (n * 8 + p) % structures + 1
            printf "v%02d_%d\tS%03d\t<>\n", n, p, s
            printf "p%02d_%d\tproc\tnear\n", n, p
            printf "\tmov\tax, K%04d\n\tmov\tbx, %s%03d\n", (n * 61 + p) % constants + 1, f, p * 20
            for (i = 1; i <= 6; i++) printf "\tM%03d\tax, K%04d\n", (n * 13 + p * 5 + i) % macros + 1, (n * 37 + i) % constants + 1
            printf "\tadd\tax, v%02d_%d.f%03d_1\n\tmov\tcx, size v%02d_%d\n", n, p, s, n, p
            if (p < 8) printf "\tcall\tp%02d_%d\n", n, p + 1
            printf "\tret\np%02d_%d\tendp\n", n, p
          }
        }
        printf "code\tends\n\tend%s\n", (n == 1 ? "\tstart" : "") }' >"$proj/$folder/M$m.ASM"
      objects+="$folder\\m$m.obj "
    done
  done

  # One makefile for the folders, the modules depending on the shared include files.
  {
    printf 'INC = %s\n\nall: proj.com\n\n' "$includes"
    for folder in $folders; do
      for ((m = 1; m <= modules_per_folder; m++)); do
        printf '%s\\m%d.obj: %s\\m%d.asm %s\\local.inc $(INC)\n\n' "$folder" "$m" "$folder" "$m" "$folder"
      done
    done
    printf 'proj.exe:'
    for object in $objects; do printf ' \\\n\t%s' "$object"; done
    printf '\n\tlink @proj.lnk\n\nproj.com: proj.exe\n\texe2bin proj.exe proj.com\n'
  } >"$proj/MAKEFILE"
  # LINK's answers: the objects over several lines, the run file, no map.
  {
    for object in $objects; do printf '%s+\n' "$object"; done | sed '$ s/+$//'
    printf 'proj.exe\nnul;\n'
  } >"$proj/PROJ.LNK"
  find "$drive" -type f \( -name '*.INI' -o -name '*.INC' -o -name '*.ASM' -o -name MAKEFILE -o -name '*.LNK' \) \
    -exec sed -i 's/$/\r/' {} +
}

# What a build makes, in the case the emulator gave it.
remove_products() { find "$proj" \( -iname '*.obj' -o -iname 'proj.exe' -o -iname 'proj.com' -o -iname 'build.txt' \) -delete; }
product() { find "$proj" -maxdepth 1 -iname "$1" | head -n 1; }

# Nanoseconds of a run of QUIT.COM, from drive C:, by the vomek command given (its words).
vomek_quit_ns() {
  local start end
  start=$(now_ns)
  (cd "$drive" && "$@" -c -r:. QUIT.COM </dev/null >/dev/null)
  end=$(now_ns)
  echo $((end - start))
}

# Nanoseconds of one build from scratch by the vomek command given (its words), after the root
# folder as that vomek names it; the output goes to PROJ/BUILD.TXT.
vomek_build_ns() {
  local root=$1 start end
  shift
  remove_products
  start=$(now_ns)
  if ! (cd "$proj" && "$@" -c -r:"$root" '-e:PATH=C:\TOOLS,COMSPEC=C:\TOOLS\COMMAND.COM,INIT=C:\TOOLS' \
          ../TOOLS/NMAKE.EXE </dev/null >BUILD.TXT 2>&1); then
    echo "the build under $* failed:" >&2
    cat "$proj/BUILD.TXT" >&2
    exit 1
  fi
  end=$(now_ns)
  echo $((end - start))
}

# Keeps the products of the last build for the comparison.
keep_products() {
  local as=$1 name
  mkdir -p "$work/$as"
  for name in proj.exe proj.com; do
    if [ -z "$(product "$name")" ]; then
      echo "the build under $as made no $name:" >&2
      cat "$(product build.txt)" >&2
      exit 1
    fi
    cp "$(product "$name")" "$work/$as/$name"
  done
}

# Stops the script unless the two kept builds made the same files, byte for byte.
same_products() {
  local name
  for name in proj.exe proj.com; do
    if ! cmp -s "$work/$1/$name" "$work/$2/$name"; then
      echo "$1 and $2 built different ${name^^} files" >&2
      exit 1
    fi
  done
}
