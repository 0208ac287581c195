# After the page links: the service worker stamped with this build's version (a hash of the
# page's files), the web manifest and its icons beside it, and every file precompressed (.gz, and
# .br where Debian's brotli is installed) for the server to send as they are.
#   cmake -DPAGE=build-web -DWEB=web -DICONS=packaging/icons -P web/FinishPage.cmake
set(hashes "")
foreach(f index.html index.js index.wasm index.data)
  file(SHA256 "${PAGE}/${f}" h)
  string(APPEND hashes "${h}")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 VS_PAGE_VERSION)
configure_file("${WEB}/sw.js" "${PAGE}/sw.js" @ONLY)
configure_file("${WEB}/manifest.webmanifest" "${PAGE}/manifest.webmanifest" COPYONLY)
configure_file("${ICONS}/192x192.png" "${PAGE}/icon-192.png" COPYONLY)
configure_file("${ICONS}/512x512.png" "${PAGE}/icon-512.png" COPYONLY)
find_program(BROTLI brotli)
foreach(f index.html index.js index.wasm index.data sw.js manifest.webmanifest)
  execute_process(COMMAND gzip -9 -n -k -f "${PAGE}/${f}" COMMAND_ERROR_IS_FATAL ANY)
  if(BROTLI)
    execute_process(COMMAND ${BROTLI} -q 11 -k -f "${PAGE}/${f}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
message(STATUS "web: page version ${VS_PAGE_VERSION}")
