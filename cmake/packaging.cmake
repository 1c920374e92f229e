# The app's two packages, both of the tree that `cmake --install` writes (the app, its .desktop
# entry and hicolor icons):
#   cpack -G DEB     a Debian package for system installs, which the system's package manager
#                    updates; its dependencies come from the libraries the app links.
#   cpack -G TGZ     the per-user package: the same tree and install-for-user.sh, the form the
#                    updater installs. The target user-package builds it and signs it with the
#                    secret key named by the environment variable VELMORAN_SIGNING_KEY.
include(GNUInstallDirs)

set(VELMORAN_PACKAGE_MAINTAINER "Velmoran <support@velmoran.example>" CACHE STRING
    "Maintainer field of the Debian package")
set(VELMORAN_UPDATE_PLATFORM "linux-${CMAKE_SYSTEM_PROCESSOR}")

configure_file(${CMAKE_SOURCE_DIR}/config/install-for-user.sh.in ${CMAKE_BINARY_DIR}/install-for-user.sh @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/install-for-user.sh DESTINATION . COMPONENT user_setup EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME velmoran-typing-tutor)
set(CPACK_PACKAGE_VENDOR "Velmoran")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VELMORAN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Offline-first typing tutor for English and Hindi")
set(CPACK_PACKAGE_DESCRIPTION
    "Lessons, drills, a weak-key coach, games, timed tests, an exam simulator and progress statistics for touch typing in English (QWERTY) and Hindi (Inscript, Remington GAIL, Kruti Dev 010).")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VELMORAN_MAKER_WEBSITE_URL}")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB TGZ)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without a Devanagari face every Hindi text, the certificate's name included, is drawn as boxes.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-core | fonts-lohit-deva")

set(CPACK_ARCHIVE_FILE_NAME "velmoran-typing-tutor-${PROJECT_VERSION}-${VELMORAN_UPDATE_PLATFORM}")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/packaging_generator.cmake)
include(CPack)

if(TARGET velmoran-typing-tutor AND TARGET velmoran-sign)
  add_custom_target(user-package
    COMMAND ${CMAKE_CPACK_COMMAND} -G TGZ --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
    COMMAND ${CMAKE_COMMAND} -DSIGNER=$<TARGET_FILE:velmoran-sign>
            -DPACKAGE=${CMAKE_BINARY_DIR}/${CPACK_ARCHIVE_FILE_NAME}.tar.gz
            -DVERSION=${PROJECT_VERSION} -DPLATFORM=${VELMORAN_UPDATE_PLATFORM}
            "-DPUBLIC_KEY=${VELMORAN_UPDATER_PUBKEY}" -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
            -P ${CMAKE_CURRENT_LIST_DIR}/sign_package.cmake
    DEPENDS velmoran-typing-tutor velmoran-sign
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Building and signing the per-user package"
    VERBATIM)
endif()
