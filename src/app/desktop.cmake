# The tool as a desktop application: its desktop entry, and the window icon in the icon theme
# (64 and 128 pixels, drawn by the artwork generator).
include(GNUInstallDirs)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/telquin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TELQUIN_ARTWORK_DIR}/Telquin_icon.PNG
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps RENAME telquin.png)
install(FILES ${TELQUIN_ARTWORK_DIR}/Telquin_icon@2x.PNG
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps RENAME telquin.png)
