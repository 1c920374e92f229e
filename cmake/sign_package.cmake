# cmake -DSIGNER=... -DPACKAGE=... -DVERSION=... -DPLATFORM=... -DPUBLIC_KEY=... [-DSOURCE_DIR=...] -P sign_package.cmake
# Signs the per-user package with the secret key named by $VELMORAN_SIGNING_KEY.
if(NOT DEFINED ENV{VELMORAN_SIGNING_KEY} OR "$ENV{VELMORAN_SIGNING_KEY}" STREQUAL "")
  message(FATAL_ERROR "Set VELMORAN_SIGNING_KEY to the update signing key's secret key file to sign ${PACKAGE} "
                      "(velmoran-sign keygen makes a key pair)")
endif()
# The build runs this in the build folder, but the key is named where the developer stands, the source
# folder: a relative name is taken from there.
set(key "$ENV{VELMORAN_SIGNING_KEY}")
if(DEFINED SOURCE_DIR)
  get_filename_component(key "${key}" ABSOLUTE BASE_DIR "${SOURCE_DIR}")
endif()
# The app inside verifies its updates with the key it was built with: signed with another key (or built
# without one), the package would install once and never take a signed update.
execute_process(COMMAND ${SIGNER} public-key ${key}
                OUTPUT_VARIABLE signing_public OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Reading the public key of ${key} failed")
endif()
string(STRIP "${PUBLIC_KEY}" built_public)
if(NOT signing_public STREQUAL built_public)
  message(FATAL_ERROR "The app in ${PACKAGE} was built with VELMORAN_UPDATER_PUBKEY \"${built_public}\", not "
                      "the signing key's public key \"${signing_public}\": it could not verify its own updates")
endif()
execute_process(COMMAND ${SIGNER} sign ${key} ${PACKAGE} ${VERSION} ${PLATFORM}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Signing ${PACKAGE} failed")
endif()
