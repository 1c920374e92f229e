# cmake -DSIGNER=... -DPACKAGE=... -DVERSION=... -DPLATFORM=... -P sign_package.cmake
# Signs the per-user package with the secret key named by $VELMORAN_SIGNING_KEY.
if(NOT DEFINED ENV{VELMORAN_SIGNING_KEY} OR "$ENV{VELMORAN_SIGNING_KEY}" STREQUAL "")
  message(FATAL_ERROR "Set VELMORAN_SIGNING_KEY to the update signing key's secret key file to sign ${PACKAGE} "
                      "(velmoran-sign keygen makes a key pair)")
endif()
execute_process(COMMAND ${SIGNER} sign $ENV{VELMORAN_SIGNING_KEY} ${PACKAGE} ${VERSION} ${PLATFORM}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Signing ${PACKAGE} failed")
endif()
