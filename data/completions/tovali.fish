# fish completion for tovali: its commands, the windows of --show and the files of --layout.

complete -c tovali -f
complete -c tovali -l capture -d 'Save the windows on each desktop into the layout'
complete -c tovali -l restore -d 'Restore the whole layout, or only desktop N'
complete -c tovali -l go -x -d 'Switch to desktop N'
complete -c tovali -l dump -d 'Print what Tovali sees'
complete -c tovali -l show -x -a 'welcome layout general setup updates about' -d 'Run the app and bring a window forward'
complete -c tovali -l install-extension -d 'Install and enable the GNOME Shell extension'
complete -c tovali -l layout -r -F -d 'Use another layout file'
complete -c tovali -s h -l help -d 'Show the help'
