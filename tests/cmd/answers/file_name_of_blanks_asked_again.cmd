file
	
 	 
' '
Stop
file ' '
QUIT
file
	~/kept.txt 
print {kept here}
file off
system ls -A
system cat ~/kept.txt
quit
