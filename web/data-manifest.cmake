# Writes DATA.json beside the data file: its size and SHA-256, which the page checks the
# download against (a missing, cut or damaged file is said so on the page).
if(NOT EXISTS "${DATA}")
  message(FATAL_ERROR "data-manifest: ${DATA} is missing")
endif()
file(SIZE "${DATA}" size)
file(SHA256 "${DATA}" digest)
file(WRITE "${DATA}.json.tmp" "{\"size\": ${size}, \"sha256\": \"${digest}\"}\n")
file(RENAME "${DATA}.json.tmp" "${DATA}.json")
