% An empty command (a doubled ";", braces around white space alone) is passed over as an empty
% line is, and a tab is white space around a command as a blank is: nothing after them on the
% line or in the block is left out.
print A;; print B
print C; ; print D;
;print E;;
repeat 2 {print F;; print G}
if {1==0} {print never} { }
repeat 3 { }
print H
repeat 2 {
	print I
	
	% a note indented with a tab
	print J
}
	print K	% a command indented with a tab, and a tab after it
print L
